// The stack and expression operations of the action evaluator: pushed values, the stack's own operations,
// comparisons, logic and arithmetic on what the reader knows of the values.
#include <cmath>
#include <cstring>

#include "action_machine.h"

namespace swf::actions {

// An empty stack gives a default Value, whose kind is Unknown, so operations pop without checking
// the depth. With only one number pushed, kAdd sees that number and an Unknown, and pushes
// Unknown.
Value Evaluator::pop() {
  if (stack_.empty()) return {};
  Value v = std::move(stack_.back());
  stack_.pop_back();
  return v;
}

// At kMaxStack entries a new value is dropped and those already held stay.
void Evaluator::push(Value v) {
  if (stack_.size() < kMaxStack) stack_.push_back(std::move(v));
}

std::vector<Value> Evaluator::popArgs() {
  const Value n = pop();
  std::vector<Value> args;
  // Written as a negated range so that NaN, which fails both comparisons, is refused too. A count
  // of 2.7 takes two values; args[0] is the one that lay nearest the top.
  if (n.kind != Value::Number || !(n.number >= 0 && n.number <= 255)) {
    stack_.clear();  // how many to take is not known
    return args;
  }
  for (int i = 0; i < static_cast<int>(n.number); ++i) args.push_back(pop());
  return args;
}

void Evaluator::simple(uint8_t code) {
  // The groups are tried in turn until one returns true. A group must leave the stack alone when
  // it returns false, since the next one pops from it.
  if (timelineOperation(code) || variableOperation(code) || callOperation(code) || stackOperation(code) ||
      comparison(code) || arithmeticOperation(code))
    return;
  stack_.clear();  // an operation this reader does not follow: what it leaves is unknown
}

bool Evaluator::stackOperation(uint8_t code) {
  switch (code) {
    case kPop:
    case kTrace:
    case kReturn:
    case kDefineLocal2:
      pop();
      return true;
    case kPushDuplicate:
      if (!stack_.empty()) push(Value(stack_.back()));
      return true;
    case kStackSwap:
      if (stack_.size() >= 2) std::swap(stack_[stack_.size() - 1], stack_[stack_.size() - 2]);
      return true;
    default:
      return false;
  }
}

bool Evaluator::comparison(uint8_t code) {
  switch (code) {
    case kNot: {
      const int t = truth(pop());
      push(t < 0 ? Value{} : Value::boolean(!t));
      return true;
    }
    case kEquals:
    case kEquals2:
    case kStrictEquals:
    case kStringEquals: {
      // Declarators are initialised left to right, so a is the top of the stack and b the value
      // under it.
      const Value a = pop(), b = pop();
      push(equality(a, b));
      return true;
    }
    case kLess:
    case kLess2: {
      const Value a = pop(), b = pop();
      // With 3 pushed and then 5, a is 5 and b is 3, and the test is 3 < 5.
      push(lessThan(b, a));
      return true;
    }
    case kGreater: {
      const Value a = pop(), b = pop();
      // The arguments are exchanged: with 5 pushed and then 3, the test is 3 < 5, which is 5 > 3.
      push(lessThan(a, b));
      return true;
    }
    case kAnd:
    case kOr: {
      // Both are popped whatever the first one says. One unknown side makes the result Unknown,
      // even for false and unknown.
      const int a = truth(pop()), b = truth(pop());
      if (a >= 0 && b >= 0)
        push(Value::boolean(code == kAnd ? (a && b) : (a || b)));
      else
        push({});
      return true;
    }
    default:
      return false;
  }
}

bool Evaluator::arithmeticOperation(uint8_t code) {
  switch (code) {
    case kAdd:
    case kAdd2:
    case kSubtract:
    case kMultiply:
    case kDivide: {
      const Value a = pop(), b = pop();
      // The value pushed first is the left operand: 7, then 2, with kSubtract gives 5.
      push(arithmetic(code, b, a));
      return true;
    }
    case kIncrement:
    case kDecrement: {
      const Value v = pop();
      push(v.kind == Value::Number ? Value::num(v.number + (code == kIncrement ? 1 : -1)) : Value{});
      return true;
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
      return true;
    }
    default:
      return false;
  }
}

void Evaluator::readPush(BitReader& s) {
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
        // A register with nothing stored leaves v Unknown, and it is still pushed to keep the
        // depth right.
        if (auto it = registers_.find(r); it != registers_.end()) v = it->second;
        break;
      }
      case 5:
        v = Value::boolean(s.u8() != 0);
        break;
      case 6: {
        // Doubles are stored with their two 32-bit halves swapped.
        const uint32_t hi = s.u32(), lo = s.u32();
        // The first half read is the high one: 1.0 comes as 0x3FF00000, then 0.
        const uint64_t bits = (static_cast<uint64_t>(hi) << 32) | lo;
        double d;
        std::memcpy(&d, &bits, sizeof d);
        v = Value::num(d);
        break;
      }
      case 7:
        v = Value::num(static_cast<int32_t>(s.u32()));
        // The cast restores the sign: 0xFFFFFFFF becomes -1.
        break;
      case 8:
      case 9: {
        const unsigned index = type == 8 ? s.u8() : s.u16();
        // An index outside the pool pushes Unknown.
        if (index < pool_.size()) v = Value::str(pool_[index]);
        break;
      }
      default:  // not a type this reader knows: the rest of the record cannot be read
        stack_.clear();
        return;
    }
    // Checked before the push, so a value cut off by the end of the data never reaches the stack.
    if (!!s.failed()) break;
    push(std::move(v));
  }
}

}  // namespace swf::actions
