// The display list of a movie being played, and the frame actions that move its timelines.
//
// Each sprite instance on the list has its own playhead and keeps looping on its own; a button holds the children
// of its current state. Actions run as Flash Player queues them: a jump runs the actions of the frame it lands on,
// and actions aimed at another timeline wait until the step's own have run.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "model.h"

namespace swf {

// Guards against sprites that place themselves, directly or through others (see DisplayLimits for how many
// objects and sprite instances may be alive).
constexpr int kMaxNesting = 24;
// Frame actions may jump about; per advance (or pointer event) at most this many action
// lists run and this many display commands are replayed by jumps.
constexpr int kMaxActionLists = 256;
constexpr int64_t kMaxReplayedCommands = 200000;
constexpr size_t kMaxDeferred = 4096;
// Up to this version a place without Move on a taken depth replaces what is there.
constexpr int kLastVersionPlaceReplaces = 5;

struct TimelineState;

// How many display objects, and how many of them sprite or button instances, one player holds at once, at any
// depth of nesting (RenderBudget gives them for a movie): past the objects, further placements are skipped; past
// the instances, sprites and buttons are placed empty.
struct DisplayLimits {
  int objects = 0;
  int instances = 0;
};

// One unit of a count, given back when its holder goes (a move hands it on): the list's objects and instances
// are counted down however they leave it, a whole sprite's children with it.
class Tally {
 public:
  Tally() = default;
  explicit Tally(int* count) : count_(count) { ++*count_; }
  Tally(const Tally&) = delete;
  Tally& operator=(const Tally&) = delete;
  Tally(Tally&& o) noexcept : count_(std::exchange(o.count_, nullptr)) {}
  Tally& operator=(Tally&& o) noexcept {
    if (this != &o) {
      release();
      count_ = std::exchange(o.count_, nullptr);
    }
    return *this;
  }
  ~Tally() { release(); }

 private:
  void release() {
    if (count_) --*count_;
    count_ = nullptr;
  }
  int* count_ = nullptr;
};

// What the display list holds at one depth, as the place commands left it.
struct Placement {
  uint16_t character = 0;
  Matrix matrix;
  ColorTransform cxform;
  uint16_t ratio = 0;
  uint16_t clipDepth = 0;
  BlendMode blend = BlendMode::Normal;
  std::vector<Filter> filters;
  bool visible = true;
  std::optional<Rgba> opaqueBackground;  // drawn as a solid backing of the object's bounds
  std::string name;                      // the instance name actions reach it by
};

struct DisplayObject {
  uint64_t uid = 0;  // names this object while it stays on its depth, for change tracking
  Placement at;
  const CharacterRef* ref = nullptr;      // nullptr: unknown id, nothing drawn
  std::unique_ptr<TimelineState> sprite;  // a sprite's timeline, or a button's current state
  uint8_t buttonState = ButtonRecord::Up;
  Tally counted;  // among the objects alive in the player (none for scratch objects outside a list)

  bool isContainer() const { return ref && (ref->kind == CharacterKind::Sprite || ref->kind == CharacterKind::Button); }
  // Drawn through a layer image: a blend mode or filters.
  bool composited() const { return at.blend != BlendMode::Normal || !at.filters.empty(); }
};

struct TimelineState {
  TimelineState() = default;
  TimelineState(const TimelineState&) = delete;
  TimelineState& operator=(const TimelineState&) = delete;
  ~TimelineState() { *alive = false; }

  const Timeline* timeline = nullptr;  // nullptr for a button's children
  int frame = 0;
  bool playing = true;
  std::map<uint16_t, DisplayObject> list;
  TimelineState* parent = nullptr;  // the timeline (or button state) whose list holds this one
  int nesting = 0;
  Tally counted;  // among the instances alive in the player (none for the main timeline)
  // Cleared when this state goes, for actions queued by it or aimed at it.
  std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

class DisplayList {
 public:
  DisplayList(const Movie& movie, const DisplayLimits& limits) : movie_(&movie), limits_(limits) {}

  const TimelineState& root() const { return root_; }
  TimelineState& root() { return root_; }

  // Frame 0 of the main timeline, its actions run.
  void start();
  // One frame everywhere, frame actions included; the main timeline loops at its end unless stopped.
  void step();
  // A new step's allowance of action lists and replayed commands (pointer events are steps of their own).
  void resetBudget();
  // Runs a list of actions on timeline `s` (a frame's, or a button's on the timeline that holds it).
  void execute(TimelineState& s, const std::vector<FrameAction>& actions);
  // Runs the actions aimed at other timelines, in the order they were met.
  void runDeferred();
  // A button's children for one state; those in the old state too keep their instance.
  void buildButtonState(TimelineState& s, const Button& b, uint8_t state, int nesting);

 private:
  enum class Outcome { Ignored, Modified, New };
  struct Deferred {
    TimelineState* from;
    std::shared_ptr<bool> alive;  // of `from`
    const FrameAction* action;
  };

  const CharacterRef* find(uint16_t id) const { return movie_->find(id); }
  bool roomForObject() const { return objects_ < limits_.objects; }
  Outcome resolve(const Placement* existing, const PlaceCommand& c, Placement& out) const;
  // Whether Move with character `next` keeps the object of character `now` (a sprite over a sprite, a button over
  // a button).
  bool keepsInstance(uint16_t now, uint16_t next) const;
  DisplayObject create(const Placement& at, TimelineState& parent, int nesting);
  void rebuild(TimelineState& s, std::map<uint16_t, Placement>& wanted, int nesting);
  std::unique_ptr<TimelineState> instantiate(const CharacterRef* ref, TimelineState& parent, int nesting);
  void place(TimelineState& s, const PlaceCommand& c, int nesting);
  void apply(TimelineState& s, const Frame& f, int nesting);
  void gotoFrame(TimelineState& s, int target, int nesting);
  bool perform(TimelineState& s, const FrameAction& a);
  void runActions(TimelineState& s);
  TimelineState* resolve(TimelineState& from, const std::vector<std::string>& path);
  void tick(TimelineState& s, int nesting);

  const Movie* movie_;
  DisplayLimits limits_;
  // Counted by the objects and states on the list, which therefore come after.
  int objects_ = 0;
  int instances_ = 0;
  TimelineState root_;
  uint64_t nextUid_ = 1;
  std::vector<Deferred> deferred_;
  int actionLists_ = 0;
  int64_t replayed_ = 0;
};

}  // namespace swf
