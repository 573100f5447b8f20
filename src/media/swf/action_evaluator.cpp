#include "action_evaluator.h"

#include <algorithm>

#include "action_machine.h"

namespace swf {

namespace actions {

std::vector<FrameAction> Evaluator::run(int64_t allowed, int64_t& taken) {
  size_t pos = 0;
  int64_t& steps = taken;
  for (steps = 0; steps < allowed && pos < size_ && out_.size() < kMaxActions; ++steps) {
    const uint8_t code = data_[pos++];
    if (code == 0) break;
    if (code < 0x80) {
      simple(code);
      continue;
    }
    if (size_ - pos < 2) break;
    const uint16_t length = static_cast<uint16_t>(data_[pos] | (data_[pos + 1] << 8));
    pos += 2;
    if (length > size_ - pos) break;
    // The record's payload, read on its own so a wrong field cannot derail the rest.
    BitReader s(data_ + pos, length);
    const size_t recordAt = pos - 3;
    pos += length;
    if (!withPayload(code, s, recordAt, pos)) break;
  }
  return std::move(out_);
}

bool Evaluator::withPayload(uint8_t code, BitReader& s, size_t recordAt, size_t& next) {
  switch (code) {
    case kJump:
    case kIf:
      return branch(code, s, recordAt, next);
    case kDefineFunction:
    case kDefineFunction2:
    case kWith:
      return skipBlock(code, s, next);
    case kGotoFrame: {
      const uint16_t frame = s.u16();
      if (!s.failed()) addHere(ActionKind::GotoFrame, frame);
      return true;
    }
    case kGoToLabel:
      addHere(ActionKind::GotoLabel, 0, s.string());
      return true;
    case kSetTarget:
      setTarget(Value::str(s.string()));
      return true;
    case kGotoFrame2:
      gotoFrame2(s);
      return true;
    default:
      if (!storeRecord(code, s)) stack_.clear();
      return true;
  }
}

bool Evaluator::branch(uint8_t code, BitReader& s, size_t recordAt, size_t& next) {
  const int16_t offset = static_cast<int16_t>(s.u16());
  if (!!s.failed()) return false;
  bool jump = true;
  if (code == kIf) {
    const int t = truth(pop());
    // A condition the reader cannot know falls through once (the "then" part of an if); met again, as in a
    // loop, it leaves.
    jump = t == 1 || (t < 0 && !unknownBranches_.insert(recordAt).second);
  }
  if (!jump) return true;
  const int64_t to = static_cast<int64_t>(next) + offset;
  if (to < 0 || to > static_cast<int64_t>(size_)) return false;
  next = static_cast<size_t>(to);
  return true;
}

// A function body or a with-block follows the record; it does not run now.
bool Evaluator::skipBlock(uint8_t code, BitReader& s, size_t& next) {
  uint16_t codeSize = 0;
  bool named = false;
  if (code == kWith) {
    codeSize = s.u16();
    pop();
  } else {
    named = !s.string().empty();
    const uint16_t params = s.u16();
    if (code == kDefineFunction2) {
      s.u8();
      s.u16();
    }
    for (uint16_t i = 0; i < params && !s.failed(); ++i) {
      if (code == kDefineFunction2) s.u8();
      s.string();
    }
    codeSize = s.u16();
  }
  if (codeSize > size_ - next) return false;
  next += codeSize;
  if (code != kWith && !named) push({});  // a function value
  return true;
}

void Evaluator::gotoFrame2(BitReader& s) {
  const uint8_t flags = s.u8();
  const int bias = (flags & 0x02) ? s.u16() : 0;
  Value v = pop();
  std::vector<std::string> path = target_;
  if (v.kind == Value::String) {
    // "path:frame" names another timeline's frame or label.
    const size_t colon = v.text.rfind(':');
    if (colon != std::string::npos) {
      std::vector<std::string> where;
      if (!parsePath(v.text.substr(0, colon), where)) return;
      path.insert(path.end(), where.begin(), where.end());
      if (!where.empty() && where[0] == "_root") path = where;
      v.text = v.text.substr(colon + 1);
    }
  }
  int frame;
  std::string label;
  if (lost_ || !frameOf(v, bias, frame, label)) return;
  addGoto(path, frame, label, (flags & 0x01) != 0);
}

// Records that fill the constant pool, the registers and the stack; false for a record this reader does not know.
bool Evaluator::storeRecord(uint8_t code, BitReader& s) {
  switch (code) {
    case kConstantPool: {
      const uint16_t count = s.u16();
      pool_.clear();
      for (uint16_t i = 0; i < count && !s.failed() && pool_.size() < kMaxPool; ++i) pool_.push_back(s.string());
      return true;
    }
    case kStoreRegister: {
      const uint8_t r = s.u8();
      if (!s.failed()) registers_[r] = stack_.empty() ? Value{} : stack_.back();
      return true;
    }
    case kPush:
      readPush(s);
      return true;
    case kWaitForFrame2:
      pop();  // every frame is loaded before the movie plays: nothing is skipped
      return true;
    case kWaitForFrame:
      return true;
    default:
      return false;
  }
}

}  // namespace actions

std::vector<FrameAction> readActions(const uint8_t* data, size_t size, int64_t& steps) {
  if (steps <= 0) return {};
  int64_t taken = 0;
  auto found = actions::Evaluator(data, size).run(std::min<int64_t>(actions::kMaxSteps, steps), taken);
  steps -= std::max<int64_t>(taken, 1);
  return found;
}

}  // namespace swf
