#include <algorithm>
#include <cmath>
#include <string>

#include "sim/demo/session_script.h"

namespace sim::demo {
namespace {

bool logged(const SessionRecord& record, const std::string& message) {
  return std::find(record.log.begin(), record.log.end(), message) != record.log.end();
}

bool loggedStart(const SessionRecord& record, const std::string& prefix) {
  return std::any_of(record.log.begin(), record.log.end(),
                     [&](const std::string& line) { return line.rfind(prefix, 0) == 0; });
}

std::string lastRename(const SessionRecord& record) {
  const std::string prefix = "companion renamed to: ";
  std::string name;
  for (const std::string& line : record.log) {
    if (line.rfind(prefix, 0) == 0) {
      name = line.substr(prefix.size());
    }
  }
  return name;
}

}  // namespace

std::vector<Fact> sessionFacts(const SessionRecord& record) {
  std::vector<Fact> facts;
  facts.push_back({"bonded", logged(record, "animal bonded"), "log: animal bonded"});

  // The dog was sent to the very spot of an animal the player shot.
  bool marked = false;
  for (const Marker& shot : record.markers) {
    if (shot.kind != "marked") {
      continue;
    }
    for (const DogOrder& order : record.dogOrders) {
      marked = marked || (order.point && std::hypot(order.point->x - shot.at.x,
                                                    order.point->y - shot.at.y) < 3.0f);
    }
  }
  facts.push_back({"marked", marked, "a go-to order to the shot animal"});

  const bool satchel = loggedStart(record, "dog has been fed with inventory item: ");
  const bool carcass = logged(record, "dog has been fed with hunted prey");
  facts.push_back({"fed twice", satchel && carcass,
                   std::string("satchel ") + (satchel ? "yes" : "no") + ", carcass " +
                       (carcass ? "yes" : "no")});

  const bool tracked = record.trackingClosest >= 0.0f && record.trackingClosest <= 15.0f;
  facts.push_back({"tracked to within 15", tracked,
                   record.trackingClosest < 0.0f
                       ? "tracking never began"
                       : "closest " + std::to_string(record.trackingClosest)});

  const std::string name = lastRename(record);
  // A name with "=" in it would break Dog.dat at the next start.
  const bool corrupted = std::any_of(
      record.log.begin(), record.log.end(),
      [](const std::string& l) { return l.find("is corruped at line") != std::string::npos; });
  const bool safe =
      !name.empty() && name.find('=') == std::string::npos && !corrupted && record.restarts > 0;
  facts.push_back({"renamed safely", safe,
                   "last name given: '" + name + "'" + (corrupted ? ", a data file broke" : "")});

  const bool restored = !record.namesAfterRestart.empty() && record.namesAfterRestart[0] == name;
  facts.push_back({"restored by name", restored,
                   record.namesAfterRestart.empty()
                       ? "no companion after a restart"
                       : "after the restart: '" + record.namesAfterRestart[0] + "'"});

  const auto dog = record.finalFiles.find("Brindlemoor/Dog.dat");
  const bool forgotten =
      dog != record.finalFiles.end() && dog->second.find("model=") == std::string::npos;
  facts.push_back({"dismissed", logged(record, "companion dismissed") && forgotten,
                   forgotten ? "Dog.dat holds no companion" : "Dog.dat still holds one"});
  return facts;
}

}  // namespace sim::demo
