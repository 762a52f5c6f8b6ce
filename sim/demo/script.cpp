/*
 * Reads a session script from JSON and checks it as far as possible before anything is played.
 * Models, landmarks and facts come first; then each step is looked up by its action in a table of
 * parsers, which read its fields and return a typed step. Two objects go through every parser: one
 * notes which fields were read, so leftovers can be refused, the other keeps the entities placed
 * so far, so a step can only name what an earlier one put there. The player relies on these checks
 * and does not repeat them. Any error leaves as a runtime_error that names the source and, within
 * the steps, the step.
 */
#include "sim/demo/script.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "brindlemoor_api.h"
#include "sim/demo/facts.h"
#include "sim/joaat.h"

namespace sim::demo {
namespace {

using nlohmann::json;

// Carries just the complaint; parseScript() puts the source and the step in front of it.
struct ScriptError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// Takes a hash as a number, as hex text or as a name to be hashed. A negative number keeps its low
// 32 bits, so -1 and 4294967295 give the same hash.
uint32_t parseHash(const json& value) {
  if (value.is_number_integer()) {
    return static_cast<uint32_t>(value.get<int64_t>());
  }
  const std::string text = value.get<std::string>();
  if (text.rfind("0x", 0) == 0 || text.rfind("0X", 0) == 0) {
    std::size_t used = 0;
    const unsigned long hash = std::stoul(text, &used, 16);
    // stoul stops at the first character it cannot read, so "0x1G" would pass as 1 without the
    // length test. The range test matters where unsigned long has 64 bits.
    if (used != text.size() || hash > 0xFFFFFFFFul) {
      throw ScriptError("'" + text + "' is not a 32-bit hash");
    }
    return static_cast<uint32_t>(hash);
  }
  return joaat(text);
}

// The fields of one step: each read once, by the step's kind; a field no
// kind reads is a misspelling and is refused.
class Fields {
 public:
  // Holds a reference, so the JSON object must outlive it. The three fields every step may have
  // count as read from the start.
  explicit Fields(const json& object) : object_(object) {
    for (const char* common : {"at", "do", "say"}) {
      used_.insert(common);
    }
  }

  // Does not count as reading. A field that is only tested for, and then not read, is still
  // refused by finish().
  bool has(const char* key) const { return object_.contains(key); }

  const json& at(const char* key) {
    used_.insert(key);
    const auto found = object_.find(key);
    if (found == object_.end()) {
      throw ScriptError(std::string("needs \"") + key + "\"");
    }
    return *found;
  }

  // The fallback stands in for a missing field only; one that is present with null or a text is an
  // error, not a default. text() and flag() do the same.
  float number(const char* key, std::optional<float> fallback = std::nullopt) {
    if (!has(key) && fallback) {
      used_.insert(key);
      return *fallback;
    }
    const json& value = at(key);
    if (!value.is_number() || !std::isfinite(value.get<double>())) {
      throw ScriptError(std::string("\"") + key + "\" must be a number");
    }
    return value.get<float>();
  }

  std::string text(const char* key, std::optional<std::string> fallback = std::nullopt) {
    if (!has(key) && fallback) {
      used_.insert(key);
      return *fallback;
    }
    const json& value = at(key);
    if (!value.is_string()) {
      throw ScriptError(std::string("\"") + key + "\" must be a text");
    }
    return value.get<std::string>();
  }

  bool flag(const char* key, bool fallback) {
    if (!has(key)) {
      used_.insert(key);
      return fallback;
    }
    const json& value = at(key);
    if (!value.is_boolean()) {
      throw ScriptError(std::string("\"") + key + "\" must be true or false");
    }
    return value.get<bool>();
  }

  // A name or null (none); required to be present.
  std::string nameOrNone(const char* key) {
    const json& value = at(key);
    if (value.is_null()) {
      return "";
    }
    if (!value.is_string()) {
      throw ScriptError(std::string("\"") + key + "\" must be a name or null");
    }
    return value.get<std::string>();
  }

  Point pair(const char* key) {
    const json& value = at(key);
    if (!value.is_array() || value.size() != 2 || !value[0].is_number() || !value[1].is_number()) {
      throw ScriptError(std::string("\"") + key + "\" must be [x, y]");
    }
    return {value[0].get<float>(), value[1].get<float>()};
  }

  // Call it after the step's parser has run, since it compares the object with what was read. This
  // also catches fields that do not go together: a walk with both "to" and "x" never reads "x", so
  // "x" is refused.
  void finish() const {
    for (auto it = object_.begin(); it != object_.end(); ++it) {
      if (used_.count(it.key()) == 0) {
        throw ScriptError("unknown field \"" + it.key() + "\"");
      }
    }
  }

 private:
  const json& object_;
  std::set<std::string> used_;
};

// What the steps so far have put into the world, to check the names later
// steps use.
struct Known {
  // The models must be parsed before the first step, because place looks them up here.
  const SessionScript& script;
  bool started = false;
  std::set<std::string> entities;

  // allow: also "player" and/or "companion".
  void entity(const std::string& name, bool player, bool companion) const {
    if ((player && name == "player") || (companion && name == "companion") ||
        entities.count(name) != 0) {
      return;
    }
    throw ScriptError("no entity called '" + name + "' in this session");
  }
};

using Parse = std::function<StepAction(Fields&, Known&)>;

// Built once, on the first call. A new action needs an entry here, a type in StepAction and an
// apply overload in the runner.
const std::map<std::string, Parse>& parsers() {
  static const std::map<std::string, Parse> table = {
      {"start", [](Fields&, Known&) -> StepAction { return StartStep{}; }},
      {"note", [](Fields& f, Known&) -> StepAction { return NoteStep{f.text("text")}; }},
      {"place",
       [](Fields& f, Known& known) -> StepAction {
         PlaceStep step;
         step.id = f.text("id");
         // These two names are resolved by the runner itself, so an entity placed under one of
         // them could never be reached.
         if (step.id.empty() || step.id == "player" || step.id == "companion") {
           throw ScriptError("\"id\" must name the entity ('player' and 'companion' are taken)");
         }
         const std::string model = f.text("model");
         const auto& models = known.script.models;
         const auto found = std::find_if(models.begin(), models.end(),
                                         [&](const ScriptModel& m) { return m.name == model; });
         if (found == models.end()) {
           throw ScriptError("place '" + step.id + "': no model called '" + model + "'");
         }
         // Kept as an index into the script's models, which the runner uses unchecked. Of two
         // models with the same name, the first is taken.
         step.model = static_cast<std::size_t>(found - models.begin());
         // Left out, both are 0: the entity stands at the origin, or exactly where the near one
         // is.
         step.at = {f.number("x", 0.0f), f.number("y", 0.0f)};
         step.near = f.text("near", "");
         if (!step.near.empty()) {
           known.entity(step.near, true, true);
         }
         step.dead = f.flag("dead", false);
         if (f.has("walking")) {
           step.walking = f.pair("walking");
         }
         step.mark = f.text("mark", "");
         step.fighting = f.text("fighting", "");
         if (!step.fighting.empty()) {
           known.entity(step.fighting, true, true);
         }
         // The fraction is dropped: 24.9 becomes 24.
         step.fleesBelow = static_cast<int32_t>(f.number("fleesBelow", 0.0f));
         if (f.has("promptGroup")) {
           step.promptGroup = static_cast<int32_t>(f.number("promptGroup"));
         }
         // Added last, so an entity cannot be placed near itself or fighting itself.
         known.entities.insert(step.id);
         return step;
       }},
      {"walk",
       [](Fields& f, Known& known) -> StepAction {
         WalkStep step;
         // Either an entity or a point. "short" is read only with "to" and so is refused in a walk
         // to a point.
         if (f.has("to")) {
           step.entity = f.text("to");
           known.entity(step.entity, false, true);
           step.keep = f.number("short", 1.0f);
         } else {
           step.to = {f.number("x"), f.number("y")};
         }
         step.speed = f.number("speed", 1.5f);
         // At speed 0 the player would never arrive and the walk would never end.
         if (!(step.speed > 0.0f)) {
           throw ScriptError("\"speed\" must be above 0");
         }
         step.dogFollows = f.flag("dogFollows", false);
         return step;
       }},
      {"teleport",
       [](Fields& f, Known&) -> StepAction {
         return TeleportStep{{f.number("x"), f.number("y")}};
       }},
      {"mount",
       [](Fields& f, Known& known) -> StepAction {
         MountStep step{f.text("horse")};
         // Only a placed entity will do, neither the player nor the companion.
         known.entity(step.horse, false, false);
         return step;
       }},
      {"dismount", [](Fields&, Known&) -> StepAction { return DismountStep{}; }},
      {"target",
       [](Fields& f, Known& known) -> StepAction {
         TargetStep step{f.nameOrNone("entity")};
         if (!step.entity.empty()) {
           known.entity(step.entity, false, true);
         }
         return step;
       }},
      {"look",
       [](Fields& f, Known& known) -> StepAction {
         LookStep step{f.nameOrNone("entity")};
         if (!step.entity.empty()) {
           known.entity(step.entity, false, true);
         }
         return step;
       }},
      {"event",
       [](Fields& f, Known& known) -> StepAction {
         EventStep step;
         step.type = f.text("type");
         const json& values = f.at("values");
         if (!values.is_array()) {
           throw ScriptError("\"values\" must be a list");
         }
         // Three forms are told apart: a whole number stands for itself, "#NAME" is hashed when
         // played, with the # taken off, and other text must name a known entity. In [5, "#NAME",
         // "player"] the last becomes the player's handle. Fractions, true, false and null are
         // refused.
         for (const json& value : values) {
           EventValue entry;
           if (value.is_number_integer()) {
             entry.number = value.get<int32_t>();
           } else if (value.is_string() && value.get<std::string>().rfind("#", 0) == 0) {
             entry.kind = EventValue::Kind::NameHash;
             entry.name = value.get<std::string>().substr(1);
           } else if (value.is_string()) {
             entry.kind = EventValue::Kind::Entity;
             entry.name = value.get<std::string>();
             known.entity(entry.name, true, true);
           } else {
             throw ScriptError("an event value must be a whole number, an entity or #NAME");
           }
           step.values.push_back(entry);
         }
         return step;
       }},
      {"scriptEvent",
       [](Fields& f, Known& known) -> StepAction {
         ScriptEventStep step{f.text("name", BRINDLEMOOR_TRACKING_EVENT_NAME), f.text("target")};
         known.entity(step.target, false, false);
         return step;
       }},
      {"shoot",
       [](Fields& f, Known& known) -> StepAction {
         ShootStep step;
         step.entity = f.text("entity");
         known.entity(step.entity, false, false);
         step.mark = f.text("mark", "marked");
         return step;
       }},
      {"whistle", [](Fields&, Known&) -> StepAction { return WhistleStep{}; }},
      {"prompt",
       [](Fields& f, Known&) -> StepAction {
         PromptStep step;
         // The label is not checked here, because prompts exist only once the game runs; the
         // runner writes a line when it finds none.
         step.prompt = f.text("prompt");
         // Tested first so that an empty text remains an answer, distinct from giving no answer at
         // all.
         if (f.has("keyboard")) {
           step.keyboard = f.text("keyboard");
         }
         step.confirm = f.flag("confirm", true);
         return step;
       }},
      {"give",
       [](Fields& f, Known&) -> StepAction {
         GiveStep step;
         step.item = f.text("item");
         const float count = f.number("count", 1.0f);
         // Numbers are read as float, so 2.5 has to be caught here; whole numbers up to 1000 are
         // exact in a float and survive the cast.
         if (count < 1.0f || count > 1000.0f || count != std::floor(count)) {
           throw ScriptError("\"count\" must be a whole number from 1 to 1000");
         }
         step.count = static_cast<int64_t>(count);
         return step;
       }},
      {"carry",
       [](Fields& f, Known& known) -> StepAction {
         CarryStep step{f.nameOrNone("entity")};
         if (!step.entity.empty()) {
           known.entity(step.entity, false, false);
         }
         return step;
       }},
      {"interior",
       [](Fields& f, Known&) -> StepAction { return InteriorStep{f.flag("inside", false)}; }},
      {"set",
       [](Fields& f, Known& known) -> StepAction {
         SetStep step;
         step.entity = f.text("entity");
         known.entity(step.entity, false, true);
         // Each field is optional and set only when present, which keeps "dead": false, an order
         // to revive, apart from not mentioning it.
         if (f.has("health")) {
           step.health = static_cast<int32_t>(f.number("health"));
         }
         if (f.has("down")) {
           step.down = f.flag("down", false);
         }
         if (f.has("dead")) {
           step.dead = f.flag("dead", false);
         }
         // Either one asks for a move, and both are then required: "x" alone fails with needs "y".
         if (f.has("x") || f.has("y")) {
           step.position = Point{f.number("x"), f.number("y")};
         }
         if (f.has("walking")) {
           step.walking = f.pair("walking");
         }
         return step;
       }},
      {"frameTime",
       [](Fields& f, Known&) -> StepAction {
         const float ms = f.number("ms");
         // With frames of 0 ms the runner's clock would never move, and waiting for the next step
         // would not end. A fraction is dropped, so 16.7 plays as 16.
         if (ms < 1.0f || ms > 1000.0f) {
           throw ScriptError("\"ms\" must be from 1 to 1000");
         }
         return FrameTimeStep{static_cast<uint32_t>(ms)};
       }},
      {"hud",
       [](Fields& f, Known&) -> StepAction {
         HudStep step;
         step.name = f.text("name");
         step.waitFor = f.text("waitFor", "");
         // With "waitFor" but no "within", just the frame already drawn is looked at.
         step.withinSeconds = f.number("within", 0.0f);
         return step;
       }},
      {"setting",
       [](Fields& f, Known&) -> StepAction {
         SettingStep step{f.text("name"), f.text("value")};
         // The runner finds the setting by its name followed by "=", so a name that is empty or
         // holds "=" itself could hit the wrong line.
         if (step.name.empty() || step.name.find('=') != std::string::npos) {
           throw ScriptError("\"name\" must name a setting");
         }
         return step;
       }},
      {"restart",
       [](Fields&, Known& known) -> StepAction {
         // The entities of the last game are gone with it.
         known.entities.clear();
         return RestartStep{};
       }},
  };
  return table;
}

// The steps whose say may use {entity} and {dogTo}.
std::string stepEntity(const StepAction& what) {
  if (const auto* s = std::get_if<ShootStep>(&what)) {
    return s->entity;
  }
  if (const auto* s = std::get_if<PlaceStep>(&what)) {
    return s->id;
  }
  if (const auto* s = std::get_if<TargetStep>(&what)) {
    return s->entity;
  }
  if (const auto* s = std::get_if<ScriptEventStep>(&what)) {
    return s->target;
  }
  if (const auto* s = std::get_if<WalkStep>(&what)) {
    return s->entity;
  }
  return "";
}

// The runner replaces these names without checking again, so whatever passes here must be
// measurable there. {dog} is allowed in any step, as it needs no entity.
void checkSay(const Step& step) {
  std::size_t from = 0;
  while ((from = step.say.find('{', from)) != std::string::npos) {
    const std::size_t end = step.say.find('}', from);
    if (end == std::string::npos) {
      throw ScriptError("\"say\" has a '{' without its '}'");
    }
    const std::string name = step.say.substr(from + 1, end - from - 1);
    if (name != "dog" && name != "entity" && name != "dogTo") {
      throw ScriptError("\"say\" names {" + name + "}; known are {dog}, {entity} and {dogTo}");
    }
    if (name != "dog" && stepEntity(step.what).empty()) {
      throw ScriptError("\"say\" names {" + name + "} but the step names no entity");
    }
    // Goes on behind the closing brace, so "{dog} and {entity}" is checked as two names. A "}"
    // with no "{" before it is plain text.
    from = end + 1;
  }
}

ScriptModel parseModel(const json& model) {
  ScriptModel entry;
  entry.name = model.at("name").get<std::string>();
  entry.hash = parseHash(model.at("hash"));
  // Having an "animalType" is what makes a model an animal; there is no separate flag for it.
  entry.info.animal = model.contains("animalType");
  if (entry.info.animal) {
    entry.info.animalType = parseHash(model.at("animalType"));
  }
  entry.info.dangerous = model.value("dangerous", false);
  entry.info.maxHealth = model.value("maxHealth", 100);
  // Entities are placed with this as their health, so less than 1 would put them into the world
  // with none.
  if (entry.info.maxHealth < 1) {
    throw ScriptError("model '" + entry.name + "': \"maxHealth\" must be at least 1");
  }
  return entry;
}

}  // namespace

SessionScript parseScript(const std::string& content, const std::string& source) {
  SessionScript script;
  // Declared outside the try so the handlers can use it. It is empty until the steps begin; after
  // that a message reads like: source: step 3 (walk): needs "x". Steps are counted from 0.
  std::string where;
  try {
    const json root = json::parse(content, nullptr, true, /*ignore_comments=*/true);
    script.title = root.value("title", std::string());
    for (const json& model : root.value("models", json::array())) {
      script.models.push_back(parseModel(model));
    }
    for (const json& landmark : root.value("landmarks", json::array())) {
      script.landmarks.push_back({landmark.at("name").get<std::string>(),
                                  landmark.at("x").get<float>(), landmark.at("y").get<float>(),
                                  landmark.at("width").get<float>(),
                                  landmark.at("height").get<float>()});
    }
    for (const json& fact : root.value("facts", json::array())) {
      const std::string name = fact.get<std::string>();
      const auto& names = factNames();
      // An unknown fact is refused now, before any time is spent playing.
      if (std::find(names.begin(), names.end(), name) == names.end()) {
        throw ScriptError("no fact called '" + name + "'");
      }
      script.facts.push_back(name);
    }
    // Lives through the whole loop, as each step is checked against what the earlier ones added.
    Known known{script, false, {}};
    double last = 0.0;
    const json& steps = root.at("steps");
    for (std::size_t index = 0; index < steps.size(); ++index) {
      const json& entry = steps[index];
      where = "step " + std::to_string(index);
      if (!entry.is_object()) {
        throw ScriptError("must be an object");
      }
      Fields fields(entry);
      Step step;
      step.action = fields.text("do");
      where += " (" + step.action + ")";
      step.atSeconds = fields.number("at");
      step.say = fields.text("say", "");
      // Equal times are fine and play in the order written. As last begins at 0, a negative time
      // is refused too, which the runner needs because it turns the time into an unsigned number.
      if (step.atSeconds < last) {
        throw ScriptError("at " + std::to_string(step.atSeconds) +
                          " s comes before the step ahead of it");
      }
      last = step.atSeconds;
      const auto parser = parsers().find(step.action);
      if (parser == parsers().end()) {
        throw ScriptError("unknown action '" + step.action + "'");
      }
      if (step.action == "start") {
        known.started = true;
      } else if (!known.started && step.action != "note") {
        throw ScriptError("comes before the session started");
      }
      // The parser runs first: finish() needs to know which fields it read, and checkSay() needs
      // the parsed step to tell whether it names an entity.
      step.what = parser->second(fields, known);
      fields.finish();
      checkSay(step);
      script.steps.push_back(std::move(step));
    }
  } catch (const json::exception& error) {
    throw std::runtime_error(source + ": " + (where.empty() ? "" : where + ": ") + error.what());
  } catch (const std::exception& error) {
    throw std::runtime_error(source + ": " + (where.empty() ? "" : where + ": ") + error.what());
  }
  return script;
}

// The file's path serves as the source in error messages, so a mistake in the script is reported
// with the file it is in.
SessionScript loadScript(const std::filesystem::path& file) {
  std::ifstream in(file);
  if (!in) {
    throw std::runtime_error("cannot read the session script " + file.string());
  }
  std::ostringstream content;
  content << in.rdbuf();
  return parseScript(content.str(), file.string());
}

}  // namespace sim::demo
