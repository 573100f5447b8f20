#include "action_evaluator.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <string>

#include "reader_common.h"

namespace swf {

namespace {

using detail::BitReader;

enum ActionCode : uint8_t {
  kNextFrame = 0x04,
  kPrevFrame = 0x05,
  kPlay = 0x06,
  kStop = 0x07,
  kAdd = 0x0A,
  kSubtract = 0x0B,
  kMultiply = 0x0C,
  kDivide = 0x0D,
  kEquals = 0x0E,
  kLess = 0x0F,
  kAnd = 0x10,
  kOr = 0x11,
  kNot = 0x12,
  kStringEquals = 0x13,
  kPop = 0x17,
  kToInteger = 0x18,
  kGetVariable = 0x1C,
  kSetVariable = 0x1D,
  kSetTarget2 = 0x20,
  kGetProperty = 0x22,
  kTrace = 0x26,
  kDefineLocal = 0x3C,
  kCallFunction = 0x3D,
  kReturn = 0x3E,
  kDefineLocal2 = 0x41,
  kAdd2 = 0x47,
  kLess2 = 0x48,
  kEquals2 = 0x49,
  kToNumber = 0x4A,
  kPushDuplicate = 0x4C,
  kStackSwap = 0x4D,
  kGetMember = 0x4E,
  kSetMember = 0x4F,
  kIncrement = 0x50,
  kDecrement = 0x51,
  kCallMethod = 0x52,
  kStrictEquals = 0x66,
  kGreater = 0x67,
  kGotoFrame = 0x81,
  kStoreRegister = 0x87,
  kConstantPool = 0x88,
  kWaitForFrame = 0x8A,
  kSetTarget = 0x8B,
  kGoToLabel = 0x8C,
  kWaitForFrame2 = 0x8D,
  kDefineFunction2 = 0x8E,
  kWith = 0x94,
  kPush = 0x96,
  kJump = 0x99,
  kDefineFunction = 0x9B,
  kIf = 0x9D,
  kGotoFrame2 = 0x9F,
};

// What the reader knows of a value without running the movie. Timelines are paths (see FrameAction::target).
// Everything a movie holds is loaded before it plays, so "how much is loaded" equals "how much there is": such
// values are kept as symbols that compare equal to their twin.
struct Value {
  enum Kind : uint8_t { Unknown, Undefined, Number, String, Bool, Target, Symbol } kind = Unknown;
  double number = 0;
  std::string text;               // String; Symbol: its name
  std::vector<std::string> path;  // Target

  static Value num(double v) {
    Value r;
    r.kind = Number;
    r.number = v;
    return r;
  }
  static Value boolean(bool v) {
    Value r;
    r.kind = Bool;
    r.number = v;
    return r;
  }
  static Value str(std::string s) {
    Value r;
    r.kind = String;
    r.text = std::move(s);
    return r;
  }
  static Value symbol(std::string s) {
    Value r;
    r.kind = Symbol;
    r.text = std::move(s);
    return r;
  }
  static Value undefined() {
    Value r;
    r.kind = Undefined;
    return r;
  }
  static Value target(std::vector<std::string> p) {
    Value r;
    r.kind = Target;
    r.path = std::move(p);
    return r;
  }
};

constexpr size_t kMaxActions = 256;  // per action list
constexpr size_t kMaxStack = 64;
constexpr size_t kMaxPool = 4096;
constexpr size_t kMaxVariables = 64;
constexpr int kMaxSteps = 4096;  // records followed per list, loops included
constexpr size_t kMaxPathSteps = 16;

bool isWholeNumber(const std::string& s) {
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool sameName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// A target path in slash syntax ("/a/b", "../a") or dot syntax ("_root.a", "this._parent"), as steps from the
// timeline that runs the actions. False for what is not a path (a variable "a:b", empty steps).
bool parsePath(const std::string& s, std::vector<std::string>& out) {
  out.clear();
  if (s.empty()) return true;
  if (s.find(':') != std::string::npos) return false;
  const bool slash = s.find('/') != std::string::npos;
  const char sep = slash ? '/' : '.';
  size_t i = 0;
  if (slash && s[0] == '/') {
    out.push_back("_root");
    i = 1;
  }
  while (i <= s.size()) {
    size_t j = s.find(sep, i);
    if (j == std::string::npos) j = s.size();
    const std::string step = s.substr(i, j - i);
    i = j + 1;
    if (step.empty()) {
      if (slash) continue;
      return false;
    }
    if (step == "." || sameName(step, "this")) continue;
    if (step == ".." || sameName(step, "_parent")) {
      out.push_back("_parent");
    } else if (sameName(step, "_root") || sameName(step, "_level0")) {
      out.assign(1, "_root");
    } else {
      out.push_back(step);
    }
    if (out.size() > kMaxPathSteps) return false;
  }
  return true;
}

std::string joined(const std::vector<std::string>& path) {
  std::string s;
  for (const std::string& p : path) s += p + '/';
  return s;
}

// Known truth of a condition: 1 true, 0 false, -1 unknown.
int truth(const Value& v) {
  switch (v.kind) {
    case Value::Bool:
    case Value::Number:
      return v.number != 0 && !std::isnan(v.number) ? 1 : 0;
    case Value::Undefined:
      return 0;
    default:
      return -1;
  }
}

Value equality(const Value& a, const Value& b) {
  if ((a.kind == Value::Number || a.kind == Value::Bool) && (b.kind == Value::Number || b.kind == Value::Bool))
    return Value::boolean(a.number == b.number);
  if (a.kind == Value::String && b.kind == Value::String) return Value::boolean(a.text == b.text);
  if (a.kind == Value::Symbol && b.kind == Value::Symbol && a.text == b.text) return Value::boolean(true);
  if (a.kind == Value::Undefined && b.kind == Value::Undefined) return Value::boolean(true);
  return {};
}

// b < a (the order in which the two are popped).
Value lessThan(const Value& b, const Value& a) {
  if (a.kind == Value::Number && b.kind == Value::Number) return Value::boolean(b.number < a.number);
  if (a.kind == Value::Symbol && b.kind == Value::Symbol && a.text == b.text) return Value::boolean(false);
  return {};
}

Value arithmetic(uint8_t code, const Value& b, const Value& a) {  // b op a
  if (a.kind == Value::Number && b.kind == Value::Number) {
    switch (code) {
      case kAdd:
      case kAdd2:
        return Value::num(b.number + a.number);
      case kSubtract:
        return Value::num(b.number - a.number);
      case kMultiply:
        return Value::num(b.number * a.number);
      default:
        return a.number != 0 ? Value::num(b.number / a.number) : Value{};
    }
  }
  if (a.kind == Value::Symbol && b.kind == Value::Symbol && a.text == b.text) {
    if (code == kSubtract) return Value::num(0);
    if (code == kDivide) return Value::num(1);
  }
  if (code == kAdd2 && (a.kind == Value::String || b.kind == Value::String) &&
      (a.kind == Value::String || a.kind == Value::Number) && (b.kind == Value::String || b.kind == Value::Number)) {
    auto text = [](const Value& v) {
      if (v.kind == Value::String) return v.text;
      if (v.number == std::floor(v.number) && std::abs(v.number) < 1e9)
        return std::to_string(static_cast<long long>(v.number));
      return std::string("?");  // not followed further
    };
    if (text(a) != "?" && text(b) != "?" && text(a).size() + text(b).size() < 1024)
      return Value::str(text(b) + text(a));
  }
  return {};
}

class Evaluator {
 public:
  Evaluator(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // At most `allowed` records followed; `taken` tells how many were.
  std::vector<FrameAction> run(int64_t allowed, int64_t& taken) {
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

 private:
  Value pop() {
    if (stack_.empty()) return {};
    Value v = std::move(stack_.back());
    stack_.pop_back();
    return v;
  }
  void push(Value v) {
    if (stack_.size() < kMaxStack) stack_.push_back(std::move(v));
  }
  void add(ActionKind kind, const std::vector<std::string>& path, int frame = 0, std::string label = {}) {
    if (out_.size() >= kMaxActions) return;
    FrameAction a{kind, frame, std::move(label), path};
    out_.push_back(std::move(a));
  }
  void addHere(ActionKind kind, int frame = 0, std::string label = {}) {
    if (!lost_) add(kind, target_, frame, std::move(label));
  }

  // A frame given as a number (counting from 1) or a string: a number, or a label.
  bool frameOf(const Value& v, int bias, int& frame, std::string& label) const {
    frame = -1;
    label.clear();
    if (v.kind == Value::Number && std::isfinite(v.number) && v.number >= 1 && v.number < 1e9)
      frame = static_cast<int>(v.number) - 1 + bias;
    else if (v.kind == Value::String && isWholeNumber(v.text) && std::stoi(v.text) >= 1)
      frame = std::stoi(v.text) - 1 + bias;
    else if (v.kind == Value::String && !v.text.empty())
      label = v.text;
    return frame >= 0 || !label.empty();
  }

  // A timeline method or a global function of the same name: what it does to `path`.
  Value call(const std::string& name, const std::vector<std::string>& path, std::vector<Value>& args) {
    auto simple = [&](const char* n, ActionKind k) {
      if (!sameName(name, n)) return false;
      add(k, path);
      return true;
    };
    if (simple("play", ActionKind::Play) || simple("stop", ActionKind::Stop) ||
        simple("nextFrame", ActionKind::NextFrame) || simple("prevFrame", ActionKind::PrevFrame))
      return Value::undefined();
    const bool andPlay = sameName(name, "gotoAndPlay");
    if (andPlay || sameName(name, "gotoAndStop")) {
      // With two arguments the first names a scene, which this player does not tell apart: left alone.
      int frame;
      std::string label;
      if (args.size() == 1 && frameOf(args[0], 0, frame, label)) {
        if (frame >= 0)
          add(ActionKind::GotoFrame, path, frame);
        else
          add(ActionKind::GotoLabel, path, 0, label);
        add(andPlay ? ActionKind::Play : ActionKind::Stop, path);
      }
      return Value::undefined();
    }
    if (sameName(name, "getBytesLoaded") || sameName(name, "getBytesTotal")) return Value::symbol("bytes");
    return {};
  }

  std::vector<Value> popArgs() {
    const Value n = pop();
    std::vector<Value> args;
    if (n.kind != Value::Number || !(n.number >= 0 && n.number <= 255)) {
      stack_.clear();  // how many to take is not known
      return args;
    }
    for (int i = 0; i < static_cast<int>(n.number); ++i) args.push_back(pop());
    return args;
  }

  static bool isLoadProperty(const std::string& name) {
    return sameName(name, "_framesloaded") || sameName(name, "_totalframes");
  }

  Value variable(const std::string& name) {
    if (auto it = variables_.find(name); it != variables_.end()) return it->second;
    if (isLoadProperty(name)) return Value::symbol("frames:" + joined(target_));
    if (sameName(name, "_global")) return {};
    std::vector<std::string> path;
    if (!parsePath(name, path)) return {};
    if (!path.empty() && isLoadProperty(path.back())) {
      path.pop_back();
      return Value::symbol("frames:" + joined(path));
    }
    return Value::target(std::move(path));
  }

  void simple(uint8_t code) {
    switch (code) {
      case kNextFrame:
        addHere(ActionKind::NextFrame);
        break;
      case kPrevFrame:
        addHere(ActionKind::PrevFrame);
        break;
      case kPlay:
        addHere(ActionKind::Play);
        break;
      case kStop:
        addHere(ActionKind::Stop);
        break;
      case kPop:
      case kTrace:
      case kReturn:
      case kDefineLocal2:
        pop();
        break;
      case kSetTarget2: {
        const Value v = pop();
        setTarget(v);
        break;
      }
      case kGetVariable: {
        const Value name = pop();
        push(name.kind == Value::String ? variable(name.text) : Value{});
        break;
      }
      case kSetVariable:
      case kDefineLocal: {
        Value v = pop();
        const Value name = pop();
        if (name.kind == Value::String && (variables_.size() < kMaxVariables || variables_.count(name.text)))
          variables_[name.text] = std::move(v);
        break;
      }
      case kGetMember: {
        const Value name = pop();
        Value object = pop();
        if (object.kind == Value::Target && name.kind == Value::String && !name.text.empty()) {
          if (isLoadProperty(name.text)) {
            push(Value::symbol("frames:" + joined(object.path)));
            break;
          }
          std::vector<std::string> step;
          if (parsePath(name.text, step) && step.size() == 1 && object.path.size() < kMaxPathSteps) {
            if (step[0] == "_root")
              object.path.assign(1, "_root");
            else
              object.path.push_back(step[0]);
            push(std::move(object));
            break;
          }
        }
        push({});
        break;
      }
      case kSetMember:
        pop();
        pop();
        pop();
        break;
      case kGetProperty: {
        const Value index = pop();
        const Value where = pop();
        std::vector<std::string> path;
        if (index.kind == Value::Number && (index.number == 5 || index.number == 12) &&
            ((where.kind == Value::String && parsePath(where.text, path)) || where.kind == Value::Target)) {
          if (where.kind == Value::Target) path = where.path;
          if (where.kind == Value::String && where.text.empty()) path = target_;
          push(Value::symbol("frames:" + joined(path)));
        } else {
          push({});
        }
        break;
      }
      case kCallMethod: {
        const Value name = pop();
        const Value object = pop();
        std::vector<Value> args = popArgs();
        if (object.kind == Value::Target && name.kind == Value::String && !lost_)
          push(call(name.text, object.path, args));
        else
          push({});
        break;
      }
      case kCallFunction: {
        const Value name = pop();
        std::vector<Value> args = popArgs();
        if (name.kind == Value::String && !lost_)
          push(call(name.text, target_, args));
        else
          push({});
        break;
      }
      case kNot: {
        const int t = truth(pop());
        push(t < 0 ? Value{} : Value::boolean(!t));
        break;
      }
      case kEquals:
      case kEquals2:
      case kStrictEquals:
      case kStringEquals: {
        const Value a = pop(), b = pop();
        push(equality(a, b));
        break;
      }
      case kLess:
      case kLess2: {
        const Value a = pop(), b = pop();
        push(lessThan(b, a));
        break;
      }
      case kGreater: {
        const Value a = pop(), b = pop();
        push(lessThan(a, b));
        break;
      }
      case kAnd:
      case kOr: {
        const int a = truth(pop()), b = truth(pop());
        if (a >= 0 && b >= 0)
          push(Value::boolean(code == kAnd ? (a && b) : (a || b)));
        else
          push({});
        break;
      }
      case kAdd:
      case kAdd2:
      case kSubtract:
      case kMultiply:
      case kDivide: {
        const Value a = pop(), b = pop();
        push(arithmetic(code, b, a));
        break;
      }
      case kIncrement:
      case kDecrement: {
        const Value v = pop();
        push(v.kind == Value::Number ? Value::num(v.number + (code == kIncrement ? 1 : -1)) : Value{});
        break;
      }
      case kToInteger:
      case kToNumber: {
        const Value v = pop();
        if (v.kind == Value::Number)
          push(Value::num(code == kToInteger ? std::trunc(v.number) : v.number));
        else if (v.kind == Value::String && isWholeNumber(v.text))
          push(Value::num(std::stoi(v.text)));
        else
          push({});
        break;
      }
      case kPushDuplicate:
        if (!stack_.empty()) push(Value(stack_.back()));
        break;
      case kStackSwap:
        if (stack_.size() >= 2) std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
        break;
      default:
        stack_.clear();  // an operation this reader does not follow: what it leaves is unknown
        break;
    }
  }

  void setTarget(const Value& v) {
    std::vector<std::string> path;
    if (v.kind == Value::Target) {
      target_ = v.path;
      lost_ = false;
    } else if (v.kind == Value::String && parsePath(v.text, path)) {
      target_ = std::move(path);
      lost_ = false;
    } else {
      lost_ = true;  // a timeline this reader cannot name: what is told to it is left out
    }
  }

  // Reads one record with a payload; `next` is where the following record starts and may be moved by a jump.
  bool withPayload(uint8_t code, BitReader& s, size_t recordAt, size_t& next) {
    switch (code) {
      case kGotoFrame: {
        const uint16_t frame = s.u16();
        if (!s.failed()) addHere(ActionKind::GotoFrame, frame);
        break;
      }
      case kGoToLabel:
        addHere(ActionKind::GotoLabel, 0, s.string());
        break;
      case kSetTarget:
        setTarget(Value::str(s.string()));
        break;
      case kConstantPool: {
        const uint16_t count = s.u16();
        pool_.clear();
        for (uint16_t i = 0; i < count && !s.failed() && pool_.size() < kMaxPool; ++i) pool_.push_back(s.string());
        break;
      }
      case kStoreRegister: {
        const uint8_t r = s.u8();
        if (!s.failed()) registers_[r] = stack_.empty() ? Value{} : stack_.back();
        break;
      }
      case kPush:
        readPush(s);
        break;
      case kWaitForFrame2:
        pop();  // every frame is loaded before the movie plays: nothing is skipped
        break;
      case kWaitForFrame:
        break;
      case kGotoFrame2: {
        const uint8_t flags = s.u8();
        const int bias = (flags & 0x02) ? s.u16() : 0;
        Value v = pop();
        std::vector<std::string> path = target_;
        if (v.kind == Value::String) {
          // "path:frame" names another timeline's frame or label.
          const size_t colon = v.text.rfind(':');
          if (colon != std::string::npos) {
            std::vector<std::string> where;
            if (!parsePath(v.text.substr(0, colon), where)) break;
            path.insert(path.end(), where.begin(), where.end());
            if (!where.empty() && where[0] == "_root") path = where;
            v.text = v.text.substr(colon + 1);
          }
        }
        int frame;
        std::string label;
        if (lost_ || !frameOf(v, bias, frame, label)) break;
        if (frame >= 0)
          add(ActionKind::GotoFrame, path, frame);
        else
          add(ActionKind::GotoLabel, path, 0, label);
        add((flags & 0x01) ? ActionKind::Play : ActionKind::Stop, path);
        break;
      }
      case kJump:
      case kIf: {
        const int16_t offset = static_cast<int16_t>(s.u16());
        if (!!s.failed()) return false;
        bool jump = true;
        if (code == kIf) {
          const int t = truth(pop());
          // A condition the reader cannot know falls through once (the "then" part of an if); met again, as in a
          // loop, it leaves.
          jump = t == 1 || (t < 0 && !unknownBranches_.insert(recordAt).second);
        }
        if (!jump) break;
        const int64_t to = static_cast<int64_t>(next) + offset;
        if (to < 0 || to > static_cast<int64_t>(size_)) return false;
        next = static_cast<size_t>(to);
        break;
      }
      case kDefineFunction:
      case kDefineFunction2:
      case kWith: {
        // A function body or a with-block follows the record; it does not run now.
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
        break;
      }
      default:
        stack_.clear();
        break;
    }
    return true;
  }

  void readPush(BitReader& s) {
    // Values follow one another up to the record's length.
    while (s.remaining() > 0) {
      Value v;
      const uint8_t type = s.u8();
      switch (type) {
        case 0:
          v = Value::str(s.string());
          break;
        case 1:
          v = Value::num(s.raw<float>());
          break;
        case 2:
        case 3:
          v.kind = Value::Undefined;
          break;
        case 4: {
          const uint8_t r = s.u8();
          if (auto it = registers_.find(r); it != registers_.end()) v = it->second;
          break;
        }
        case 5:
          v = Value::boolean(s.u8() != 0);
          break;
        case 6: {
          // Doubles are stored with their two 32-bit halves swapped.
          const uint32_t hi = s.u32(), lo = s.u32();
          const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
          double d;
          std::memcpy(&d, &bits, sizeof d);
          v = Value::num(d);
          break;
        }
        case 7:
          v = Value::num(static_cast<int32_t>(s.u32()));
          break;
        case 8:
        case 9: {
          const unsigned index = type == 8 ? s.u8() : s.u16();
          if (index < pool_.size()) v = Value::str(pool_[index]);
          break;
        }
        default:  // not a type this reader knows: the rest of the record cannot be read
          stack_.clear();
          return;
      }
      if (!!s.failed()) break;
      push(std::move(v));
    }
  }

  const uint8_t* data_;
  size_t size_;
  std::vector<FrameAction> out_;
  std::vector<Value> stack_;
  std::vector<std::string> pool_;
  std::map<uint8_t, Value> registers_;
  std::map<std::string, Value> variables_;
  std::set<size_t> unknownBranches_;
  std::vector<std::string> target_;  // SetTarget's timeline; empty: the one running the actions
  bool lost_ = false;                // SetTarget named a timeline that cannot be known
};

}  // namespace

std::vector<FrameAction> readActions(const uint8_t* data, size_t size, int64_t& steps) {
  if (steps <= 0) return {};
  int64_t taken = 0;
  auto actions = Evaluator(data, size).run(std::min<int64_t>(kMaxSteps, steps), taken);
  steps -= std::max<int64_t>(taken, 1);
  return actions;
}

}  // namespace swf
