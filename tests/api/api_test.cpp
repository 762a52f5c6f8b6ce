// Other scripts' access to the dog: the exported functions called as another
// script calls them, against the plug-in running in the sim.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <string>
#include <thread>

#include "brindlemoor_api.h"
#include "storage/data_folder.h"
#include "storage/log.h"
#include "tests/support/companion_test.h"

namespace bm::testing {
namespace {

// Calls the exported functions against a plug-in running in a simulated game and compares the
// answers, the log and the dog's state. The fixture adopts Rex; a test may still edit dogRecord
// before start(), then makes its calls and steps the game with tick(). An accepted request is only
// queued: the next tick carries it out or refuses it with a log line, so the return value is
// checked at the call and the outcome after the tick. Info reads return what the last tick left,
// which the last test also checks from a second thread.
constexpr uint32_t kSitting = sim::joaat("WORLD_ANIMAL_DOG_SITTING");
constexpr unsigned char kUntouched = 0xAB;

// The info as a caller gets it, with the result.
struct InfoRead {
  int32_t result = -1;
  BrindlemoorCompanionInfo info{};
};
// The struct is filled with 0xAB before the call, so a field that the call leaves alone holds
// garbage and cannot pass for the zero that a refusal is expected to write.
InfoRead readInfo() {
  InfoRead read;
  std::memset(&read.info, kUntouched, sizeof read.info);
  read.result = BrindlemoorGetCompanionInfo(&read.info, sizeof read.info);
  return read;
}

// Every call refuses as Brindlemoor does when it does not run.
void expectNotRunning() {
  // The version is answered without a running plug-in, unlike the requests below.
  EXPECT_EQ(BrindlemoorApiVersion(), BRINDLEMOOR_API_VERSION);
  EXPECT_EQ(BrindlemoorGetCompanion(), 0);
  EXPECT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_REFUSED_NOT_RUNNING);
  EXPECT_EQ(BrindlemoorSetTrackableTarget(42), BRINDLEMOOR_REFUSED_NOT_RUNNING);
  const InfoRead read = readInfo();
  EXPECT_EQ(read.result, BRINDLEMOOR_REFUSED_NOT_RUNNING);
  // A refused read still writes the struct: the size is set and the dog's fields are emptied, so a
  // caller that ignores the result finds no dog instead of its own old bytes.
  EXPECT_EQ(read.info.size, sizeof(BrindlemoorCompanionInfo));
  EXPECT_EQ(read.info.ped, 0);
  EXPECT_EQ(read.info.activity, BRINDLEMOOR_ACTIVITY_NONE);
  EXPECT_EQ(read.info.name[0], '\0');
}

class ApiTest : public CompanionTest {
 protected:
  // Adoption happens in the constructor, before the test body, so the body can change or clear
  // dogRecord ahead of start().
  ApiTest() { adoptRex(); }

  // Compares whole lines, so the expected text must be complete: a refusal that goes on with a
  // reason is not matched by its beginning.
  int count(const std::string& line) const {
    const std::vector<std::string> lines = log();
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
  }
  // rfind from position 0 matches only at the start of a line. Carried out and refused requests
  // both count, so 0 means that no request was handled at all.
  int requestLines() const {
    int lines = 0;
    for (const std::string& line : log()) {
      lines += line.rfind("another script's request", 0) == 0 ? 1 : 0;
    }
    return lines;
  }
  // The dog sits as the game's scenario makes it, at once.
  void sit() {
    // The tick after the scenario lets the plug-in see the dog sitting before the test gives an
    // order.
    playScenario(dog, "WORLD_ANIMAL_DOG_SITTING");
    tick();
  }
};

TEST_F(ApiTest, BeforeStartUpAfterAFailedOneAndAfterDetachEveryCallIsRefused) {
  session.attach();
  expectNotRunning();
  start();
  // The accepted answers in the middle show that the refusals after detach come from the stop, not
  // from a session that never ran.
  EXPECT_EQ(BrindlemoorGetCompanion(), dog);
  EXPECT_EQ(readInfo().result, BRINDLEMOOR_ACCEPTED);
  session.detach();
  expectNotRunning();
}

TEST(ApiFailedStartTest, AFailedStartUpTakesNoRequest) {
  sim::PluginSession session;
  session.folder().installDataFolder(BM_DATA_DIR);
  // The file has to go after the folder is installed and before start(), because its absence is
  // what makes the start-up fail.
  session.folder().remove("Brindlemoor/Lang.dat");
  session.start();
  // Stops the test if the script is still running, since the refusals below would then say nothing
  // about a failed start.
  ASSERT_TRUE(session.game().scriptEnded());
  expectNotRunning();
}

TEST_F(ApiTest, BadArgumentsAreRefusedAtTheCallAndNothingIsQueuedOrWritten) {
  start();
  // Values on both sides of the valid orders. 0 is among them, so a zeroed variable never counts
  // as an order.
  for (const int32_t order : {0, -1, 4, BRINDLEMOOR_ORDER_CALL_BACK + 1, INT32_MIN}) {
    EXPECT_EQ(BrindlemoorOrder(order), BRINDLEMOOR_REFUSED_BAD_ARGUMENT) << order;
  }
  // 0 is refused at the call. A handle whose entity has vanished is accepted there and refused
  // only at the tick, as the target cases show.
  EXPECT_EQ(BrindlemoorSetTrackableTarget(0), BRINDLEMOOR_REFUSED_BAD_ARGUMENT);
  EXPECT_EQ(BrindlemoorGetCompanionInfo(nullptr, sizeof(BrindlemoorCompanionInfo)),
            BRINDLEMOOR_REFUSED_BAD_ARGUMENT);
  // Raw bytes make a write at any position visible. Below the minimum size not even the size field
  // is written, unlike the other refusals, which empty the struct.
  std::array<unsigned char, sizeof(BrindlemoorCompanionInfo)> bytes;
  for (const uint32_t size : {0u, 1u, BRINDLEMOOR_COMPANION_INFO_MIN_SIZE - 1u}) {
    bytes.fill(kUntouched);
    EXPECT_EQ(BrindlemoorGetCompanionInfo(reinterpret_cast<BrindlemoorCompanionInfo*>(bytes.data()),
                                          size),
              BRINDLEMOOR_REFUSED_BAD_ARGUMENT)
        << size;
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) {
      return b == kUntouched;
    })) << size;
  }
  // A request queued by mistake would be handled in this tick and leave a log line.
  tick();
  EXPECT_EQ(requestLines(), 0);
}

TEST_F(ApiTest, WithoutACompanionRequestsAreRefusedAtTheCall) {
  // With the record cleared before start() the plug-in runs but has no dog, which gives a
  // different refusal from a plug-in that does not run.
  dogRecord.clear();
  start();
  EXPECT_EQ(BrindlemoorGetCompanion(), 0);
  EXPECT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_FOLLOW), BRINDLEMOOR_REFUSED_NO_COMPANION);
  EXPECT_EQ(BrindlemoorSetTrackableTarget(dog), BRINDLEMOOR_REFUSED_NO_COMPANION);
  const InfoRead read = readInfo();
  EXPECT_EQ(read.result, BRINDLEMOOR_REFUSED_NO_COMPANION);
  EXPECT_EQ(read.info.ped, 0);
  EXPECT_EQ(read.info.name[0], '\0');
}

// The queue holds what the callers asked for until the next tick, in order.
TEST_F(ApiTest, AFullQueueRefusesAtTheCallAndTheNextTickEmptiesIt) {
  start();
  // One target more than the queue holds, so the last one meets a full queue. They are separate
  // animals because naming the current target again logs nothing new.
  std::array<int32_t, BRINDLEMOOR_QUEUE_CAPACITY + 1> targets{};
  for (std::size_t i = 0; i < targets.size(); ++i) {
    targets[i] = addAnimal(kDeerModel, kDeerType, 0.0f, 30.0f + static_cast<float>(i));
  }
  for (std::size_t i = 0; i < BRINDLEMOOR_QUEUE_CAPACITY; ++i) {
    EXPECT_EQ(BrindlemoorSetTrackableTarget(targets[i]), BRINDLEMOOR_ACCEPTED) << i;
  }
  EXPECT_EQ(BrindlemoorSetTrackableTarget(targets.back()), BRINDLEMOOR_REFUSED_QUEUE_FULL);
  // Orders and targets share one queue: this order is refused although only targets are waiting.
  EXPECT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_REFUSED_QUEUE_FULL);
  EXPECT_EQ(manager().trackableTarget, 0) << "nothing is carried out at the call";
  tick();
  // Each is carried out; the log takes five lines of a kind a minute.
  EXPECT_EQ(count("another script's request carried out: track target"),
            std::min<int>(BRINDLEMOOR_QUEUE_CAPACITY, kLogLinesPerKindPerMinute));
  // Each request replaces the target of the one before, so the last one queued remains. The
  // refused target never entered the queue.
  EXPECT_EQ(manager().trackableTarget, targets[BRINDLEMOOR_QUEUE_CAPACITY - 1]);
  EXPECT_EQ(BrindlemoorSetTrackableTarget(targets.back()), BRINDLEMOOR_ACCEPTED);
}

struct OrderCase {
  const char* name;
  int32_t order;
  bool sitting;     // the dog sits when the order comes
  bool playerBusy;  // the player speaks
  bool inCombat;
  bool down;
  float distance;  // of the dog from the player
  // The exact log line. The test also takes the expected outcome from it: a text containing
  // "carried out" means the order must take effect.
  const char* logged;
};
// GoogleTest finds this overload by argument-dependent lookup and prints the case's name in a
// failure instead of the struct's bytes.
void PrintTo(const OrderCase& c, std::ostream* os) {
  *os << c.name;
}

// WithParamInterface adds only GetParam; ApiTest already brings the test base class, and
// TestWithParam would bring it a second time.
class ApiOrderTest : public ApiTest, public ::testing::WithParamInterface<OrderCase> {};

// Each order is carried out at the next tick, with the checks of the prompt
// that gives it.
TEST_P(ApiOrderTest, IsCarriedOutAtTheNextTickWithThePromptsChecks) {
  const OrderCase& c = GetParam();
  start();
  placeDog(c.distance, 0.0f);
  entity(dog).stuck = true;
  if (c.sitting) {
    sit();
  }
  if (c.playerBusy) {
    world.commands.busyPeds.insert(sim::kPlayerPedHandle);
  }
  entity(dog).inCombat = c.inCombat;
  entity(dog).down = c.down;
  tick();
  // Counted after the setup ticks, so that only a teleport caused by the order makes a difference.
  const std::size_t teleports = world.companion.teleports.size();
  // Orders that the tick will refuse are accepted here too: the call checks the argument and the
  // queue, the tick checks the player and the dog.
  ASSERT_EQ(BrindlemoorOrder(c.order), BRINDLEMOOR_ACCEPTED);
  EXPECT_EQ(requestLines(), 0) << "nothing is carried out at the call";
  tick();
  EXPECT_EQ(count(c.logged), 1);
  EXPECT_EQ(requestLines(), 1);
  const bool carriedOut = std::string(c.logged).find("carried out") != std::string::npos;
  if (c.order == BRINDLEMOOR_ORDER_STAY) {
    // A refused stay leaves the dog as it was, so in stay_when_sitting it still sits although
    // nothing was carried out.
    EXPECT_EQ(scenarioOf(dog) == kSitting, carriedOut || c.sitting);
  } else if (c.order == BRINDLEMOOR_ORDER_FOLLOW) {
    // The dog still sits only if it sat before and the order was refused, as in
    // follow_player_busy. In follow_when_standing it never sat.
    EXPECT_EQ(scenarioOf(dog) == kSitting, !carriedOut && c.sitting);
  } else {
    EXPECT_EQ(world.companion.teleports.size(), teleports + (carriedOut ? 1 : 0));
  }
}

// Each refused row differs from the carried out row of its order in one condition, so the logged
// reason can come only from that. For call back, 150 is far enough and 99 is not, while a dog that
// is down is refused even at 150.
INSTANTIATE_TEST_SUITE_P(
    Orders, ApiOrderTest,
    ::testing::Values(
        OrderCase{"stay", BRINDLEMOOR_ORDER_STAY, false, false, false, false, 2.0f,
                  "another script's request carried out: stay"},
        OrderCase{"stay_when_sitting", BRINDLEMOOR_ORDER_STAY, true, false, false, false, 2.0f,
                  "another script's request refused: stay, the dog already stays"},
        OrderCase{"stay_player_busy", BRINDLEMOOR_ORDER_STAY, false, true, false, false, 2.0f,
                  "another script's request refused: stay, the player is busy"},
        OrderCase{"stay_dog_alert", BRINDLEMOOR_ORDER_STAY, false, false, true, false, 2.0f,
                  "another script's request refused: stay, the dog is alert"},
        OrderCase{"stay_dog_down", BRINDLEMOOR_ORDER_STAY, false, false, false, true, 2.0f,
                  "another script's request refused: stay, the dog is down"},
        OrderCase{"follow", BRINDLEMOOR_ORDER_FOLLOW, true, false, false, false, 2.0f,
                  "another script's request carried out: follow"},
        OrderCase{"follow_when_standing", BRINDLEMOOR_ORDER_FOLLOW, false, false, false, false,
                  2.0f, "another script's request refused: follow, the dog does not stay"},
        OrderCase{"follow_player_busy", BRINDLEMOOR_ORDER_FOLLOW, true, true, false, false, 2.0f,
                  "another script's request refused: follow, the player is busy"},
        OrderCase{"call_back", BRINDLEMOOR_ORDER_CALL_BACK, false, false, false, false, 150.0f,
                  "another script's request carried out: call back"},
        OrderCase{"call_back_within_range", BRINDLEMOOR_ORDER_CALL_BACK, false, false, false, false,
                  99.0f,
                  "another script's request refused: call back, the dog is within whistling "
                  "range"},
        OrderCase{"call_back_dog_down", BRINDLEMOOR_ORDER_CALL_BACK, false, false, false, true,
                  150.0f, "another script's request refused: call back, the dog is down"}),
    CaseName());

// A script that asks again every frame for what is refused fills no log;
// once that kind of request was carried out, a refusal is news again.
TEST_F(ApiTest, ARefusalIsLoggedOnceWhileItRepeats) {
  const std::string refused = "another script's request refused: stay, the dog already stays";
  start();
  sit();
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_ACCEPTED);
    tick();
  }
  // Three refusals for the same reason in a row leave one line.
  EXPECT_EQ(count(refused), 1);
  // Follow gets the dog up, so the next stay is carried out and the one after it is refused. That
  // refusal follows a success of its kind and is logged again, which makes two lines in all.
  ASSERT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_FOLLOW), BRINDLEMOOR_ACCEPTED);
  tick(2);
  ASSERT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_ACCEPTED);
  tick(2);
  ASSERT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_ACCEPTED);
  tick();
  EXPECT_EQ(count("another script's request carried out: stay"), 1);
  EXPECT_EQ(count(refused), 2);
}

struct TargetCase {
  const char* name;
  float distance;
  bool dead;
  bool vanished;
  // Whether the tick is expected to take the target.
  bool taken;
};
void PrintTo(const TargetCase& c, std::ostream* os) {
  *os << c.name;
}

class ApiTargetTest : public ApiTest, public ::testing::WithParamInterface<TargetCase> {};

TEST_P(ApiTargetTest, ALivingTargetWithin150IsOfferedForTracking) {
  const TargetCase& c = GetParam();
  start();
  sim::Ped ped = sim::Ped().model(kDeerModel).animal(kDeerType).at(0.0f, c.distance);
  if (c.dead) {
    ped.dead();
  }
  const int32_t target = world.entities.addPed(ped);
  // Removed before the request: the handle is still a number other than 0, so the call accepts it
  // and the tick finds no such entity.
  if (c.vanished) {
    world.entities.remove(target);
  }
  ASSERT_EQ(BrindlemoorSetTrackableTarget(target), BRINDLEMOOR_ACCEPTED);
  tick();
  EXPECT_EQ(manager().trackableTarget, c.taken ? target : 0);
  EXPECT_EQ(count("another script's request carried out: track target"), c.taken ? 1 : 0);
  // Dead, too far and vanished share this one reason; the log does not tell them apart.
  EXPECT_EQ(count("another script's request refused: track target, trackable target is either "
                  "dead or too far"),
            c.taken ? 0 : 1);
  EXPECT_EQ(count("tutorial seen: trackable_target"), c.taken ? 1 : 0);
  // One more tick before looking at the prompt; for a refused target it also shows that none
  // appears late.
  tick();
  EXPECT_EQ(shown(label::kTrack), c.taken);
}

// The limit is inclusive: 150 is taken and 150.01 is refused.
INSTANTIATE_TEST_SUITE_P(Targets, ApiTargetTest,
                         ::testing::Values(TargetCase{"at_40", 40.0f, false, false, true},
                                           TargetCase{"at_150", 150.0f, false, false, true},
                                           TargetCase{"at_150_01", 150.01f, false, false, false},
                                           TargetCase{"dead", 40.0f, true, false, false},
                                           TargetCase{"vanished", 40.0f, false, true, false}),
                         CaseName());

TEST_F(ApiTest, TheTargetNamedAgainChangesNothingAndTheEventStillWorksBeside) {
  start();
  const int32_t first = addAnimal(kDeerModel, kDeerType, 0.0f, 40.0f);
  const int32_t second = addAnimal(kDeerModel, kDeerType, 0.0f, 50.0f);
  // Only the first of the three requests changes the target, so only it logs a line and the
  // tutorial.
  for (int i = 0; i < 3; ++i) {
    ASSERT_EQ(BrindlemoorSetTrackableTarget(first), BRINDLEMOOR_ACCEPTED);
    tick();
  }
  EXPECT_EQ(count("another script's request carried out: track target"), 1);
  EXPECT_EQ(count("tutorial seen: trackable_target"), 1);
  // The event replaces a target that was set through the exported function.
  scriptTarget(second);
  tick();
  EXPECT_EQ(manager().trackableTarget, second);
}

TEST_F(ApiTest, TheInfoIsTheCompanionAsTheLastTickLeftIt) {
  dogRecord["bonding_level"] = "3";
  dogRecord["bonding_points"] = "300";
  start();
  InfoRead read = readInfo();
  ASSERT_EQ(read.result, BRINDLEMOOR_ACCEPTED);
  EXPECT_EQ(read.info.size, sizeof(BrindlemoorCompanionInfo));
  EXPECT_EQ(read.info.ped, dog);
  EXPECT_STREQ(read.info.name, "Rex");
  EXPECT_EQ(read.info.bondLevel, 3);
  EXPECT_EQ(read.info.bondPoints, 300);
  EXPECT_EQ(read.info.healthCore, 80);
  EXPECT_EQ(read.info.activity, BRINDLEMOOR_ACTIVITY_FOLLOWING);
  EXPECT_EQ(read.info.inWhistleRange, 1);

  // What the tick changes shows after it, not before.
  ASSERT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BRINDLEMOOR_ACCEPTED);
  // The order is already queued here, but the info still shows the last tick.
  EXPECT_EQ(readInfo().info.activity, BRINDLEMOOR_ACTIVITY_FOLLOWING);
  tick();
  EXPECT_EQ(readInfo().info.activity, BRINDLEMOOR_ACTIVITY_STAYING);

  const int32_t deer = addAnimal(kDeerModel, kDeerType, 0.0f, 40.0f);
  // Both requests are handled in the same tick in the order of the calls, so the dog is released
  // before it gets a target. The prompt can be completed once it is up.
  ASSERT_EQ(BrindlemoorOrder(BRINDLEMOOR_ORDER_FOLLOW), BRINDLEMOOR_ACCEPTED);
  ASSERT_EQ(BrindlemoorSetTrackableTarget(deer), BRINDLEMOOR_ACCEPTED);
  tick(2);
  complete(label::kTrack);
  tick();
  EXPECT_EQ(readInfo().info.activity, BRINDLEMOOR_ACTIVITY_TRACKING);

  entity(dog).down = true;
  tick();
  // Being down takes precedence over the tracking that was reported just before.
  EXPECT_EQ(readInfo().info.activity, BRINDLEMOOR_ACTIVITY_DOWN);

  placeDog(0.0f, 150.0f);
  entity(dog).down = false;
  tick(2);
  read = readInfo();
  EXPECT_EQ(read.info.inWhistleRange, 0);
  // Out of whistling range the dog is still the companion; only the range field changes.
  EXPECT_EQ(BrindlemoorGetCompanion(), dog);
}

// An older caller's struct is a start of this one: it gets the fields that
// lie wholly within its size, and no byte past it is written.
TEST_F(ApiTest, AShorterOrLongerSizeFillsTheWholeFieldsWithinIt) {
  start();
  struct SizeCase {
    uint32_t size;
    uint32_t filled;
  };
  const uint32_t full = sizeof(BrindlemoorCompanionInfo);
  // The name starts at byte 28 of 156. Sizes 30 and 155 both end inside it, so both fill 28 bytes
  // and leave the name out; size 196 fills 156.
  const uint32_t nameAt = offsetof(BrindlemoorCompanionInfo, name);
  for (const SizeCase c :
       {SizeCase{8, 8}, SizeCase{16, 16}, SizeCase{nameAt + 2, nameAt}, SizeCase{full - 1, nameAt},
        SizeCase{full, full}, SizeCase{full + 40, full}}) {
    // The 64 extra bytes keep the largest size, 40 past the struct, inside the buffer and reveal
    // writes beyond the struct. A byte array has no alignment of its own, hence the alignas for
    // the cast.
    alignas(BrindlemoorCompanionInfo)
        std::array<unsigned char, sizeof(BrindlemoorCompanionInfo) + 64>
            bytes;
    bytes.fill(kUntouched);
    auto* info = reinterpret_cast<BrindlemoorCompanionInfo*>(bytes.data());
    EXPECT_EQ(BrindlemoorGetCompanionInfo(info, c.size), BRINDLEMOOR_ACCEPTED) << c.size;
    // The size comes back as the number of bytes filled, not as the number passed in.
    EXPECT_EQ(info->size, c.filled) << c.size;
    EXPECT_EQ(info->ped, dog) << c.size;
    // Checked from the filled end, not from the caller's size, so the bytes of a field that was
    // left out must be untouched too.
    EXPECT_TRUE(std::all_of(bytes.begin() + c.filled, bytes.end(), [](unsigned char b) {
      return b == kUntouched;
    })) << c.size;
  }
}

// A name longer than the buffer is cut before the character that would
// not fit whole, and ends in a NUL.
TEST_F(ApiTest, ALongNameIsCutBetweenCharacters) {
  std::string name;
  for (int i = 0; i < 43; ++i) {
    name += "\xE2\x82\xAC";  // the euro sign, three bytes: 129 in all
  }
  dogRecord["name"] = name;
  start();
  const InfoRead read = readInfo();
  ASSERT_EQ(read.result, BRINDLEMOOR_ACCEPTED);
  // The 128 bytes of the buffer leave 127 for text beside the NUL. 42 signs take 126, and the 43rd
  // would need 129, so it is dropped whole.
  EXPECT_EQ(std::string(read.info.name), name.substr(0, 126));
}

// Another script's thread calls every function while the plug-in ticks and
// renames the dog: each info it reads is one the plug-in wrote whole, and
// every call answers at once.
TEST_F(ApiTest, CallsFromAnotherThreadWhileThePluginTicksReadWholeSnapshots) {
  // Each name repeats one letter, so a copy mixed from both equals neither.
  const std::string nameA(100, 'A');
  const std::string nameB(100, 'B');
  start();
  const int32_t deer = addAnimal(kDeerModel, kDeerType, 0.0f, 40.0f);
  std::atomic<bool> stop{false};
  // The second thread only counts; the test thread checks the totals after the join.
  std::atomic<int> torn{0};
  std::atomic<int> reads{0};
  std::atomic<int> unexpected{0};
  std::thread caller([&] {
    while (!stop.load()) {
      BrindlemoorCompanionInfo info;
      const int32_t result = BrindlemoorGetCompanionInfo(&info, sizeof info);
      if (result == BRINDLEMOOR_ACCEPTED) {
        ++reads;
        const std::string name = info.name;
        // Each name goes with its points: a mix means a torn read.
        const bool whole = (name == "Rex" && info.bondPoints == 0) ||
                           (name == nameA && info.bondPoints == 1) ||
                           (name == nameB && info.bondPoints == 2);
        torn += (whole && info.ped == dog) ? 0 : 1;
      } else if (result != BRINDLEMOOR_REFUSED_BUSY) {
        ++unexpected;
      }
      // The thread asks far more often than ticks empty the queue, so a full queue is an expected
      // answer here, as is a busy one.
      for (const int32_t answer :
           {BrindlemoorOrder(BRINDLEMOOR_ORDER_STAY), BrindlemoorOrder(BRINDLEMOOR_ORDER_FOLLOW),
            BrindlemoorSetTrackableTarget(deer)}) {
        if (answer != BRINDLEMOOR_ACCEPTED && answer != BRINDLEMOOR_REFUSED_QUEUE_FULL &&
            answer != BRINDLEMOOR_REFUSED_BUSY) {
          ++unexpected;
        }
      }
      if (BrindlemoorGetCompanion() != dog) {
        ++unexpected;
      }
    }
  });
  for (int i = 0; i < 1000; ++i) {
    const bool a = i % 2 == 0;
    // Name and points are both set before the tick that publishes them: even rounds pair A with 1,
    // odd ones B with 2. Rex with 0 is what start() left.
    companionData->setText(dogkey::kName, a ? nameA : nameB);
    companionData->setInt(dogkey::kBondingPoints, a ? 1 : 2);
    tick();
  }
  stop = true;
  // Joined before the counters are read, and before the locals that the thread holds by reference
  // go away.
  caller.join();
  // Without a single accepted read, the zero torn reads below would prove nothing.
  EXPECT_GT(reads.load(), 0);
  EXPECT_EQ(torn.load(), 0);
  EXPECT_EQ(unexpected.load(), 0);
}

}  // namespace
}  // namespace bm::testing
