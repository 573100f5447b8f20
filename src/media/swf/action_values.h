// What the action evaluator knows of a value without running the movie, and what its operators, comparisons and
// timeline paths make of such values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace swf::actions {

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

bool isWholeNumber(const std::string& s);
// Names of methods and properties compare without regard to case.
bool sameName(const std::string& a, const char* b);

// A target path in slash syntax ("/a/b", "../a") or dot syntax ("_root.a", "this._parent"), as steps from the
// timeline that runs the actions. False for what is not a path (a variable "a:b", empty steps).
bool parsePath(const std::string& s, std::vector<std::string>& out);
std::string joined(const std::vector<std::string>& path);

// Known truth of a condition: 1 true, 0 false, -1 unknown.
int truth(const Value& v);
Value equality(const Value& a, const Value& b);
// b < a (the order in which the two are popped).
Value lessThan(const Value& b, const Value& a);
Value arithmetic(uint8_t code, const Value& b, const Value& a);  // b op a

}  // namespace swf::actions
