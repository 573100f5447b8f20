// Hand-made action records and buttons for the tests, laid out as the file format describes them: a record is its
// code, and from code 0x80 on, a UI16 length and that many bytes.
#pragma once

#include <QByteArray>
#include <cstdint>
#include <initializer_list>

#include "bytes.h"

namespace swftest {

// DoAction: records and the end flag.
inline QByteArray doAction(const QByteArray& records) { return tag(12, records + QByteArray(1, '\0')); }
// DoInitAction for sprite `id`.
inline QByteArray doInitAction(uint16_t id, const QByteArray& records) {
  return tag(59, Bits().u16(id).raw(records + QByteArray(1, '\0')).bytes());
}
inline QByteArray frameLabel(const char* name) { return tag(43, QByteArray(name) + QByteArray(1, '\0')); }

inline QByteArray op(uint8_t code) { return QByteArray(1, static_cast<char>(code)); }
inline QByteArray record(uint8_t code, const QByteArray& payload) {
  return Bits().u8(code).u16(static_cast<uint16_t>(payload.size())).raw(payload).bytes();
}

inline QByteArray actionStop() { return op(0x07); }
inline QByteArray actionPlay() { return op(0x06); }
inline QByteArray actionNext() { return op(0x04); }
inline QByteArray actionPrev() { return op(0x05); }
inline QByteArray actionGoto(uint16_t frame) { return record(0x81, Bits().u16(frame).bytes()); }
inline QByteArray cString(const char* s) { return QByteArray(s) + QByteArray(1, '\0'); }
inline QByteArray actionGotoLabel(const char* label) { return record(0x8C, cString(label)); }
inline QByteArray actionSetTarget(const char* path) { return record(0x8B, cString(path)); }

// ActionPush values, one record each.
inline QByteArray pushString(const char* s) { return record(0x96, Bits().u8(0).raw(cString(s)).bytes()); }
inline QByteArray pushInt(int32_t v) { return record(0x96, Bits().u8(7).u32(static_cast<uint32_t>(v)).bytes()); }
inline QByteArray pushConstant(uint8_t index) { return record(0x96, Bits().u8(8).u8(index).bytes()); }
inline QByteArray pushRegister(uint8_t r) { return record(0x96, Bits().u8(4).u8(r).bytes()); }
inline QByteArray constantPool(std::initializer_list<const char*> names) {
  Bits b;
  b.u16(static_cast<uint16_t>(names.size()));
  for (const char* n : names) b.raw(cString(n));
  return record(0x88, b.bytes());
}
inline QByteArray storeRegister(uint8_t r) { return record(0x87, Bits().u8(r).bytes()); }
inline QByteArray getVariable() { return op(0x1C); }
inline QByteArray getMember() { return op(0x4E); }
inline QByteArray callMethod() { return op(0x52); }
inline QByteArray callFunction() { return op(0x3D); }
inline QByteArray pop() { return op(0x17); }

// DefineButton2 `id`: shape `up` in the up state, `over` and `down` in theirs, `hit` as the hit area (all at depth 1,
// in place); a release over it runs `release`.
inline QByteArray button2(uint16_t id, uint16_t up, uint16_t over, uint16_t down, uint16_t hit,
                          const QByteArray& release) {
  Bits records;
  auto add = [&](uint8_t states, uint16_t character) {
    records.u8(states).u16(character).u16(1).u8(0x00).u8(0x00);  // identity matrix, no colour change
  };
  add(0x01, up);
  add(0x02, over);
  add(0x04, down);
  add(0x08, hit);
  records.u8(0);
  const QByteArray r = records.bytes();
  Bits b;
  b.u16(id).u8(0).u16(static_cast<uint16_t>(2 + r.size())).raw(r);
  b.u16(0).u16(0x0800).raw(release).u8(0);  // the last condition: over-down to over-up
  return tag(34, b.bytes());
}

}  // namespace swftest
