// The action evaluator's machine: the stack, registers, variables and constant pool of one action list, the
// timeline SetTarget names, and the frame actions found so far. Its parts live in files of their own:
// action_evaluator.cpp steps through the records and follows the control flow, action_operations.cpp the stack
// and expression operations, action_timelines.cpp what names timelines and what is told to them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "action_values.h"
#include "model.h"
#include "reader_common.h"

namespace swf::actions {

class Evaluator {
 public:
  Evaluator(const uint8_t* data, size_t size) : data_(data), size_(size) {}

  // At most `allowed` records followed; `taken` tells how many were.
  std::vector<FrameAction> run(int64_t allowed, int64_t& taken);

 private:
  using BitReader = detail::BitReader;

  // Records with a payload (action_evaluator.cpp); `next` is where the following record starts and may be moved
  // by a jump.
  bool withPayload(uint8_t code, BitReader& s, size_t recordAt, size_t& next);
  bool branch(uint8_t code, BitReader& s, size_t recordAt, size_t& next);
  bool skipBlock(uint8_t code, BitReader& s, size_t& next);
  void gotoFrame2(BitReader& s);
  bool storeRecord(uint8_t code, BitReader& s);

  // Records without one (action_operations.cpp).
  void simple(uint8_t code);
  bool stackOperation(uint8_t code);
  bool comparison(uint8_t code);
  bool arithmeticOperation(uint8_t code);
  void readPush(BitReader& s);
  Value pop();
  void push(Value v);
  std::vector<Value> popArgs();

  // Timelines, their members and their methods (action_timelines.cpp).
  bool timelineOperation(uint8_t code);
  bool variableOperation(uint8_t code);
  bool callOperation(uint8_t code);
  void getMember();
  void getProperty();
  void setTarget(const Value& v);
  Value variable(const std::string& name);
  Value call(const std::string& name, const std::vector<std::string>& path, std::vector<Value>& args);
  bool frameOf(const Value& v, int bias, int& frame, std::string& label) const;
  void addGoto(const std::vector<std::string>& path, int frame, const std::string& label, bool play);
  void add(ActionKind kind, const std::vector<std::string>& path, int frame = 0, std::string label = {});
  void addHere(ActionKind kind, int frame = 0, std::string label = {});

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

}  // namespace swf::actions
