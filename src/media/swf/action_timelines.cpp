// What the action evaluator does with timelines: the frame actions told to the running timeline or the one
// SetTarget names, the variables, members and properties that name timelines or their loaded frames, and the
// timeline methods (play, stop, gotoAndPlay, ...) called on them.
#include <cmath>

#include "action_machine.h"

namespace swf::actions {

namespace {

bool isLoadProperty(const std::string& name) {
  return sameName(name, "_framesloaded") || sameName(name, "_totalframes");
}

}  // namespace

void Evaluator::add(ActionKind kind, const std::vector<std::string>& path, int frame, std::string label) {
  if (out_.size() >= kMaxActions) return;
  FrameAction a{kind, frame, std::move(label), path};
  out_.push_back(std::move(a));
}

void Evaluator::addHere(ActionKind kind, int frame, std::string label) {
  if (!lost_) add(kind, target_, frame, std::move(label));
}

// A goto to a frame (when `frame` is not negative) or a label, then play or stop.
void Evaluator::addGoto(const std::vector<std::string>& path, int frame, const std::string& label, bool play) {
  if (frame >= 0)
    add(ActionKind::GotoFrame, path, frame);
  else
    add(ActionKind::GotoLabel, path, 0, label);
  add(play ? ActionKind::Play : ActionKind::Stop, path);
}

// A frame given as a number (counting from 1) or a string: a number, or a label.
bool Evaluator::frameOf(const Value& v, int bias, int& frame, std::string& label) const {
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
Value Evaluator::call(const std::string& name, const std::vector<std::string>& path, std::vector<Value>& args) {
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
    if (args.size() == 1 && frameOf(args[0], 0, frame, label)) addGoto(path, frame, label, andPlay);
    return Value::undefined();
  }
  if (sameName(name, "getBytesLoaded") || sameName(name, "getBytesTotal")) return Value::symbol("bytes");
  return {};
}

Value Evaluator::variable(const std::string& name) {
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

void Evaluator::setTarget(const Value& v) {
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

bool Evaluator::timelineOperation(uint8_t code) {
  switch (code) {
    case kNextFrame:
      addHere(ActionKind::NextFrame);
      return true;
    case kPrevFrame:
      addHere(ActionKind::PrevFrame);
      return true;
    case kPlay:
      addHere(ActionKind::Play);
      return true;
    case kStop:
      addHere(ActionKind::Stop);
      return true;
    case kSetTarget2: {
      const Value v = pop();
      setTarget(v);
      return true;
    }
    default:
      return false;
  }
}

bool Evaluator::variableOperation(uint8_t code) {
  switch (code) {
    case kGetVariable: {
      const Value name = pop();
      push(name.kind == Value::String ? variable(name.text) : Value{});
      return true;
    }
    case kSetVariable:
    case kDefineLocal: {
      Value v = pop();
      const Value name = pop();
      if (name.kind == Value::String && (variables_.size() < kMaxVariables || variables_.count(name.text)))
        variables_[name.text] = std::move(v);
      return true;
    }
    case kGetMember:
      getMember();
      return true;
    case kSetMember:
      pop();
      pop();
      pop();
      return true;
    case kGetProperty:
      getProperty();
      return true;
    default:
      return false;
  }
}

// A member of a timeline: a child timeline, _parent, _root, or how many frames it has.
void Evaluator::getMember() {
  const Value name = pop();
  Value object = pop();
  if (object.kind == Value::Target && name.kind == Value::String && !name.text.empty()) {
    if (isLoadProperty(name.text)) {
      push(Value::symbol("frames:" + joined(object.path)));
      return;
    }
    std::vector<std::string> step;
    if (parsePath(name.text, step) && step.size() == 1 && object.path.size() < kMaxPathSteps) {
      if (step[0] == "_root")
        object.path.assign(1, "_root");
      else
        object.path.push_back(step[0]);
      push(std::move(object));
      return;
    }
  }
  push({});
}

// Of the properties only the frames loaded and the total frames (5 and 12) are followed.
void Evaluator::getProperty() {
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
}

bool Evaluator::callOperation(uint8_t code) {
  switch (code) {
    case kCallMethod: {
      const Value name = pop();
      const Value object = pop();
      std::vector<Value> args = popArgs();
      if (object.kind == Value::Target && name.kind == Value::String && !lost_)
        push(call(name.text, object.path, args));
      else
        push({});
      return true;
    }
    case kCallFunction: {
      const Value name = pop();
      std::vector<Value> args = popArgs();
      if (name.kind == Value::String && !lost_)
        push(call(name.text, target_, args));
      else
        push({});
      return true;
    }
    default:
      return false;
  }
}

}  // namespace swf::actions
