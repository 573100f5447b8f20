/*
 * Evaluates operators on partly known values and turns timeline names into lists of steps. A
 * result that does not follow from what is known is a default Value, of kind Unknown, which passes
 * through later operations instead of a guess. Symbols carry quantities whose number is not known
 * but whose name is, so two with the same text can still be compared, subtracted or divided. The
 * functions keep no state; joined makes a path into text that can serve in such a name.
 */
#include "action_values.h"

#include <cctype>
#include <cmath>
#include <cstring>

namespace swf::actions {

bool isWholeNumber(const std::string& s) {
  // Nine digits is the limit because 999999999 fits an int, which lets callers use std::stoi
  // without a range check.
  if (s.empty() || s.size() > 9) return false;
  for (char c : s)
    if (c < '0' || c > '9') return false;
  return true;
}

bool sameName(const std::string& a, const char* b) {
  const size_t n = std::strlen(b);
  if (a.size() != n) return false;
  // The casts matter: std::tolower is undefined for a negative char.
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

bool parsePath(const std::string& s, std::vector<std::string>& out) {
  // On a false return out may hold the steps read so far, so callers must not use it.
  out.clear();
  // The empty path is valid and means the timeline that runs the actions.
  if (s.empty()) return true;
  if (s.find(':') != std::string::npos) return false;
  // One slash anywhere selects slash syntax, and dots are then part of a step.
  const bool slash = s.find('/') != std::string::npos;
  const char sep = slash ? '/' : '.';
  size_t i = 0;
  if (slash && s[0] == '/') {
    out.push_back("_root");
    i = 1;
  }
  // The bound includes s.size() so that a trailing separator yields an empty last step: "a/" is
  // accepted, "a." refused.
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
      // Parents are kept as steps, not resolved: "/a/../b" gives _root, a, _parent, b.
      out.push_back("_parent");
    } else if (sameName(step, "_root") || sameName(step, "_level0")) {
      // A root step discards whatever came before it.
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
  // Each step ends in a slash, so a, b gives "a/b/" and the empty path gives "".
  for (const std::string& p : path) s += p + '/';
  return s;
}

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
  // A Bool keeps 0 or 1 in number, so true equals 1 here.
  if ((a.kind == Value::Number || a.kind == Value::Bool) && (b.kind == Value::Number || b.kind == Value::Bool))
    return Value::boolean(a.number == b.number);
  if (a.kind == Value::String && b.kind == Value::String) return Value::boolean(a.text == b.text);
  // Symbols with different names may still be equal in value, so they fall through to Unknown.
  if (a.kind == Value::Symbol && b.kind == Value::Symbol && a.text == b.text) return Value::boolean(true);
  if (a.kind == Value::Undefined && b.kind == Value::Undefined) return Value::boolean(true);
  return {};
}

Value lessThan(const Value& b, const Value& a) {
  if (a.kind == Value::Number && b.kind == Value::Number) return Value::boolean(b.number < a.number);
  if (a.kind == Value::Symbol && b.kind == Value::Symbol && a.text == b.text) return Value::boolean(false);
  return {};
}

Value arithmetic(uint8_t code, const Value& b, const Value& a) {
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
        // Of the codes arithmeticOperation passes, only kDivide gets here; division by zero is
        // Unknown.
        return a.number != 0 ? Value::num(b.number / a.number) : Value{};
    }
  }
  // A quantity against itself needs no number: "bytes" divided by "bytes" is 1.
  if (a.kind == Value::Symbol && b.kind == Value::Symbol && a.text == b.text) {
    if (code == kSubtract) return Value::num(0);
    if (code == kDivide) return Value::num(1);
  }
  if (code == kAdd2 && (a.kind == Value::String || b.kind == Value::String) &&
      (a.kind == Value::String || a.kind == Value::Number) && (b.kind == Value::String || b.kind == Value::Number)) {
    // Numbers join as text only when whole and below 1e9 in size: 3 gives "3", 2.5 gives "?".
    auto text = [](const Value& v) {
      if (v.kind == Value::String) return v.text;
      if (v.number == std::floor(v.number) && std::abs(v.number) < 1e9)
        return std::to_string(static_cast<long long>(v.number));
      return std::string("?");  // not followed further
    };
    // The length limit keeps a string that grows in a loop bounded. The text of b comes first:
    // "a", then 3, gives "a3".
    if (text(a) != "?" && text(b) != "?" && text(a).size() + text(b).size() < 1024)
      return Value::str(text(b) + text(a));
  }
  return {};
}

}  // namespace swf::actions
