/*
 * Reduces a list of SWF action records to the timeline moves it makes: next, previous, play, stop,
 * and go to a frame or label. Nothing is executed: readActions walks the records in stored order
 * with one Cursor and reads each payload through a second one. It follows constants through a
 * small stack and a string pool, because a goto may take its target from values pushed earlier.
 * What cannot be known this way becomes an Unknown value, and a goto that meets one adds nothing.
 */
#include "reader_actions.h"

#include <cmath>
#include <cstring>
#include <string>

namespace swf {

namespace {

// Codes below 0x80 stand alone; from 0x80 up a 16-bit payload length follows the code, and
// readActions relies on that split to step over records it does not know.
enum ActionCode : uint8_t {
  kNextFrame = 0x04,
  kPrevFrame = 0x05,
  kPlay = 0x06,
  kStop = 0x07,
  kPop = 0x17,
  kSetTarget2 = 0x20,
  kGotoFrame = 0x81,
  kSetTarget = 0x8B,
  kGoToLabel = 0x8C,
  kDefineFunction2 = 0x8E,
  kConstantPool = 0x88,
  kWith = 0x94,
  kPush = 0x96,
  kDefineFunction = 0x9B,
  kGotoFrame2 = 0x9F,
};

// A value pushed by ActionPush, when the reader can know it without running anything.
struct Value {
  // Unknown values are still pushed, so that the known ones above and below them keep their places
  // on the stack.
  enum Kind : uint8_t { Unknown, Number, String } kind = Unknown;
  double number = 0;
  std::string text;
};

// Actions past this count are dropped, but the rest of the list is still walked.
constexpr size_t kMaxActions = 256;  // per action list
constexpr size_t kMaxStack = 64;
constexpr size_t kMaxPool = 4096;

// Bounded little-endian reader. Reading past the end gives zeros and clears ok_ for good, so a
// caller can read several fields and check once; pos_ does not pass size_.
class Cursor {
 public:
  Cursor(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  bool atEnd() const { return pos_ >= size_; }
  size_t pos() const { return pos_; }
  size_t left() const { return pos_ < size_ ? size_ - pos_ : 0; }
  bool ok() const { return ok_; }
  uint8_t u8() { return pos_ < size_ ? data_[pos_++] : fail(); }
  uint16_t u16() {
    const uint16_t lo = u8();
    return static_cast<uint16_t>(lo | (u8() << 8));
  }
  uint32_t u32() {
    const uint32_t lo = u16();
    return lo | (static_cast<uint32_t>(u16()) << 16);
  }
  std::string string() {
    const size_t start = pos_;
    while (pos_ < size_ && data_[pos_] != 0) ++pos_;
    std::string s(reinterpret_cast<const char*>(data_ + start), pos_ - start);
    if (pos_ < size_)
      ++pos_;
    else
      fail();
    return s;
  }
  void skip(size_t n) {
    // A skip beyond the end fails and stops at the end, so a loop on atEnd() still finishes.
    if (n > left()) {
      fail();
      pos_ = size_;
    } else {
      pos_ += n;
    }
  }
  template <typename T>
  T raw() {
    T v{};
    if (left() < sizeof v) {
      fail();
      pos_ = size_;
      return v;
    }
    std::memcpy(&v, data_ + pos_, sizeof v);  // little-endian, as the machine
    pos_ += sizeof v;
    return v;
  }

 private:
  uint8_t fail() {
    ok_ = false;
    return 0;
  }
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
  bool ok_ = true;
};

bool isWholeNumber(const std::string& s) {
  // Nine digits at most keep std::stoi within int: 999999999 fits, while ten digits might not.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

std::vector<FrameAction> readActions(const uint8_t* data, size_t size) {
  std::vector<FrameAction> out;
  std::vector<Value> stack;
  std::vector<std::string> pool;
  bool elsewhere = false;  // SetTarget chose another timeline: its actions are not ours
  Cursor r(data, size);
  auto add = [&](FrameAction a) {
    if (!elsewhere && out.size() < kMaxActions) out.push_back(std::move(a));
  };
  auto pop = [&]() {
    // An empty stack gives an Unknown value, so a goto without a known target resolves to nothing.
    if (stack.empty()) return Value{};
    Value v = std::move(stack.back());
    stack.pop_back();
    return v;
  };
  while (!r.atEnd()) {
    const uint8_t code = r.u8();
    if (code == 0) break;
    if (code < 0x80) {
      switch (code) {
        case kNextFrame:
          add({ActionKind::NextFrame, 0, {}});
          break;
        case kPrevFrame:
          add({ActionKind::PrevFrame, 0, {}});
          break;
        case kPlay:
          add({ActionKind::Play, 0, {}});
          break;
        case kStop:
          add({ActionKind::Stop, 0, {}});
          break;
        case kPop:
          pop();
          break;
        case kSetTarget2: {
          const Value v = pop();
          // Only a string known to be empty returns to our own timeline. An Unknown target counts
          // as another one, so the moves after it are dropped until a later target record resets
          // this.
          elsewhere = !(v.kind == Value::String && v.text.empty());
          stack.clear();
          break;
        }
        default:
          stack.clear();  // an operation this reader does not follow: what it leaves is unknown
          break;
      }
      continue;
    }
    const uint16_t length = r.u16();
    // A record longer than what is left ends the walk; the actions found so far are still
    // returned.
    if (!r.ok() || length > r.left()) break;
    // The record's payload, read on its own so a wrong field cannot derail the rest.
    Cursor s(data + r.pos(), length);
    // Moves past the payload before it is parsed: a function or with-block body starts exactly
    // here, and its case below skips on from this place.
    r.skip(length);
    switch (code) {
      case kGotoFrame: {
        const uint16_t frame = s.u16();
        // This frame number already counts from 0, unlike the one in kGotoFrame2, so nothing is
        // subtracted.
        if (s.ok()) add({ActionKind::GotoFrame, frame, {}});
        break;
      }
      case kGoToLabel:
      case kSetTarget: {
        std::string text = s.string();
        if (code == kSetTarget)
          elsewhere = !text.empty();
        else
          add({ActionKind::GotoLabel, 0, std::move(text)});
        break;
      }
      case kConstantPool: {
        const uint16_t count = s.u16();
        // A new pool replaces the old one whole; later pushes index only the latest.
        pool.clear();
        for (uint16_t i = 0; i < count && s.ok() && pool.size() < kMaxPool; ++i) pool.push_back(s.string());
        break;
      }
      case kPush: {
        // Values follow one another up to the record's length.
        while (!s.atEnd()) {
          Value v;
          const uint8_t type = s.u8();
          switch (type) {
            case 0:
              v.kind = Value::String;
              v.text = s.string();
              break;
            case 1:
              v.kind = Value::Number;
              v.number = s.raw<float>();
              break;
            case 4:
            case 5:
              // One byte of payload is consumed to stay in step with the next value; the value
              // itself stays Unknown.
              s.u8();
              break;
            case 6: {
              // Doubles are stored with their two 32-bit halves swapped.
              const uint32_t hi = s.u32(), lo = s.u32();
              // The high half comes first: 1.0 is stored as 00 00 F0 3F 00 00 00 00, giving hi =
              // 0x3FF00000 and lo = 0, which join to 0x3FF0000000000000.
              const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
              double d;
              std::memcpy(&d, &bits, sizeof d);
              v.kind = Value::Number;
              v.number = d;
              break;
            }
            case 7:
              v.kind = Value::Number;
              v.number = static_cast<int32_t>(s.u32());
              break;
            case 8:
            case 9: {
              const unsigned index = type == 8 ? s.u8() : s.u16();
              // An index outside the pool leaves the value Unknown, but it is pushed all the same.
              if (index < pool.size()) {
                v.kind = Value::String;
                v.text = pool[index];
              }
              break;
            }
            default:  // null, undefined or unknown
              break;
          }
          // Leaves the loop over values, not just the switch: a value cut short is not pushed,
          // those before it stay.
          if (!s.ok()) break;
          if (stack.size() < kMaxStack) stack.push_back(std::move(v));
        }
        break;
      }
      case kGotoFrame2: {
        const uint8_t flags = s.u8();
        // The bias is present only when its flag is set, and is added to numeric targets but not
        // to labels.
        const uint16_t bias = (flags & 0x02) ? s.u16() : 0;
        const Value v = pop();
        // Stays -1 when no frame can be worked out. A pushed 5 with a bias of 10 gives 5 - 1 + 10
        // = 14; the range check on numbers keeps the cast and the sum within int.
        int frame = -1;
        // Text that is not a whole number is taken as a label, unless it holds ':', '/' or '.', as
        // a path to another timeline would.
        std::string label;
        if (v.kind == Value::Number && std::isfinite(v.number) && v.number >= 1 && v.number < 1e9)
          frame = static_cast<int>(v.number) - 1 + bias;  // frame numbers count from 1 here
        else if (v.kind == Value::String && isWholeNumber(v.text))
          frame = std::stoi(v.text) - 1 + bias;
        else if (v.kind == Value::String && !v.text.empty() && v.text.find_first_of(":/.") == std::string::npos)
          label = v.text;
        if (frame >= 0)
          add({ActionKind::GotoFrame, frame, {}});
        else if (!label.empty())
          add({ActionKind::GotoLabel, 0, label});
        else
          break;
        // One record yields two actions, the goto and then play or stop. An unresolved target has
        // already left the switch, so no lone play or stop is added.
        add({(flags & 0x01) ? ActionKind::Play : ActionKind::Stop, 0, {}});
        break;
      }
      case kDefineFunction:
      case kDefineFunction2:
      case kWith: {
        // A function body or a with-block follows the record; it does not run now.
        uint16_t codeSize = 0;
        if (code == kWith) {
          codeSize = s.u16();
        } else {
          // The name and parameters matter only for reaching the code size behind them. The newer
          // kind also has a register count, a flags word and a register byte before each parameter
          // name.
          s.string();
          const uint16_t params = s.u16();
          if (code == kDefineFunction2) {
            s.u8();
            s.u16();
          }
          for (uint16_t i = 0; i < params && s.ok(); ++i) {
            if (code == kDefineFunction2) s.u8();
            s.string();
          }
          codeSize = s.u16();
        }
        // A body that claims more bytes than the list has makes `r` fail, which ends the walk at
        // the check below the switch.
        r.skip(codeSize);
        stack.clear();
        break;
      }
      default:
        // The payload is already behind `r`, but the record may have changed the stack, so earlier
        // constants can no longer be relied on.
        stack.clear();
        break;
    }
    if (!r.ok()) break;
  }
  return out;
}

}  // namespace swf
