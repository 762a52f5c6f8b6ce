/*
 * Turns a session record into two SVG pictures, returned as strings: a map of where things
 * happened and a row of HUD panels. For the map, mapSvg gathers places, groupPlaces splits them
 * into clusters, viewOf frames each cluster and drawView paints it, using a LabelPlacer of its own
 * to keep labels apart. hudSvg draws the sprites of a snapshot twice, at screen size and enlarged.
 * SVG paints later elements over earlier ones, so the order in which strings are appended decides
 * what ends up on top.
 */
#include "sim/demo/pictures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <numbers>
#include <string>
#include <vector>

namespace sim::demo {
namespace {

// Rounds to a tenth, so 12.34 is written as 12.3. It also serves opacities and fill fractions,
// which therefore move in steps of 0.1.
std::string num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

// Lets names and titles stand in element text and in double-quoted attributes without ending them
// early. It reads the original characters one by one, so an ampersand it has just written is not
// escaped a second time.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '&':
        out += "&amp;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

std::string clock(uint64_t timeMs) {
  const uint64_t seconds = timeMs / 1000;
  char buffer[24];
  // Minutes are not folded into hours: 125000 ms gives 2:05 and 3725000 ms gives 62:05.
  std::snprintf(buffer, sizeof buffer, "%llu:%02llu", static_cast<unsigned long long>(seconds / 60),
                static_cast<unsigned long long>(seconds % 60));
  return buffer;
}

// A rectangle in SVG pixels, with (x, y) as its top left corner and y growing downwards.
struct Box {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  bool overlaps(const Box& o) const {
    // Strict comparisons, so two boxes that only share an edge do not overlap and labels may sit
    // flush against each other.
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
  bool contains(double px, double py) const {
    return px >= x && px <= x + w && py >= y && py <= y + h;
  }
};

// The box a text takes: 0.6 em a character, 1.2 em high, from its baseline.
Box textBox(double x, double baseline, const std::string& text, int size) {
  // SVG places text by its baseline, hence the step up by the font size to reach the top. Five
  // characters at size 11 take 33 by 13.2 px. The length counts bytes, so a character stored in
  // several bytes reserves more width than it shows.
  return {x, baseline - size, 0.6 * size * static_cast<double>(text.size()), 1.2 * size};
}

// Only the content is escaped; the colour and class go into the markup as they are and must be
// plain words.
std::string text(double x, double y, const std::string& content, const char* colour, int size,
                 const char* cls = "label") {
  return "<text class=\"" + std::string(cls) + "\" x=\"" + num(x) + "\" y=\"" + num(y) +
         "\" font-size=\"" + std::to_string(size) + "\" fill=\"" + colour +
         "\" font-family=\"sans-serif\">" + escaped(content) + "</text>\n";
}

// Labels go to the first nearby spot that covers no other label, no marker,
// no building and no drawn path; a label with no free spot is left out
// rather than drawn over something.
class LabelPlacer {
 public:
  // Obstacles affect only labels placed afterwards, so an area has to be blocked before the labels
  // that should avoid it.
  void block(const Box& box) { blocked_.push_back(box); }
  void path(double x1, double y1, double x2, double y2) {
    // Sampled every 3 px: enough for labels 11 px high.
    const double length = std::hypot(x2 - x1, y2 - y1);
    // At least one step, or a segment shorter than 3 px would divide by zero below. A 10 px
    // segment gets 3 steps and so 4 points, both ends included.
    const int steps = std::max(1, static_cast<int>(length / 3.0));
    for (int i = 0; i <= steps; ++i) {
      const double t = static_cast<double>(i) / steps;
      points_.push_back({x1 + (x2 - x1) * t, y1 + (y2 - y1) * t});
    }
  }

  // The label's SVG, or nothing when no spot is free.
  std::string place(double x, double y, const std::string& content, const char* colour, int size,
                    const Box& within) {
    // Tried in this order: right, left, above, below, then the corners. A positive second number
    // points down the page.
    static constexpr double kDirections[][2] = {{1, 0.3}, {-1, 0.3}, {0, -1}, {0, 1},
                                                {1, -1},  {-1, -1},  {1, 1},  {-1, 1}};
    // A ring is tried in all eight directions before the next larger one, so a label lands as near
    // to its point as the free space allows.
    for (const double reach : {8.0, 16.0, 28.0, 44.0}) {
      for (const auto& d : kDirections) {
        const double w = 0.6 * size * static_cast<double>(content.size());
        double tx = x + d[0] * reach;
        // Text grows to the right from tx. For a spot on the left it is moved back by its full
        // width, so that it ends at the chosen distance: x 100, reach 8 and width 33 give a start
        // at 59 and an end at 92. Straight above or below it is centred.
        if (d[0] < 0) {
          tx -= w;
        } else if (d[0] == 0) {
          tx -= w / 2;
        }
        // Lowered by 0.4 of the font size, which brings the middle of the letters, rather than
        // their baseline, to about the chosen height.
        const double baseline = y + d[1] * reach + size * 0.4;
        const Box box = textBox(tx, baseline, content, size);
        if (box.x < within.x || box.y < within.y || box.x + box.w > within.x + within.w ||
            box.y + box.h > within.y + within.h || !free(box)) {
          continue;
        }
        // The accepted spot becomes an obstacle itself, which is what keeps later labels off this
        // one.
        blocked_.push_back(box);
        std::string svg;
        // On the two outer rings, 28 and 44 px, the label is far enough away to need a thin line
        // back to its point. The line meets the end of the text that faces the point when the
        // label stands to the left, and its start otherwise.
        if (reach > 16.0) {
          svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(y) + "\" x2=\"" +
                 num(tx + (d[0] < 0 ? w : 0)) + "\" y2=\"" + num(baseline - size * 0.4) +
                 "\" stroke=\"" + colour + "\" stroke-width=\"0.7\"/>\n";
        }
        return svg + text(tx, baseline, content, colour, size);
      }
    }
    return "";
  }

 private:
  // Boxes are tested against boxes, but drawn paths only through their sampled points, so a path
  // is avoided as closely as path() sampled it.
  bool free(const Box& box) const {
    for (const Box& other : blocked_) {
      if (box.overlaps(other)) {
        return false;
      }
    }
    for (const auto& [px, py] : points_) {
      if (box.contains(px, py)) {
        return false;
      }
    }
    return true;
  }

  std::vector<Box> blocked_;
  std::vector<std::pair<double, double>> points_;
};

// A world rectangle drawn into a pixel rectangle, north up.
struct View {
  std::string id;
  std::string title;
  float minX = 0.0f;
  float minY = 0.0f;
  float maxX = 0.0f;
  float maxY = 0.0f;
  double left = 0.0;
  double top = 0.0;
  // Pixels per world unit, shared by both axes so that shapes and distances are not stretched.
  double scale = 1.0;
  double px(float x) const { return left + (x - minX) * scale; }
  // World y grows to the north and SVG y grows downwards, so the axis is flipped. With maxY 100,
  // top 70 and scale 2, a point at y 90 lands at 90 px.
  double py(float y) const { return top + (maxY - y) * scale; }
  double width() const { return (maxX - minX) * scale; }
  double height() const { return (maxY - minY) * scale; }
  bool contains(float x, float y) const { return x >= minX && x <= maxX && y >= minY && y <= maxY; }
  Box box() const { return {left, top, width(), height()}; }
};

// Places where things happen, grouped: a place farther than kApart from
// every place of a group starts a group of its own.
constexpr float kApart = 120.0f;
// In world units, added on each side of a view.
constexpr float kViewMargin = 15.0f;

// Links places through chains: two places far apart share a group if others bridge the gap. For x
// values 0, 200 and 100 in that order, the first two start separate groups, and the third lies
// within 120 of both and merges them.
std::vector<std::vector<Point>> groupPlaces(const std::vector<Point>& places) {
  std::vector<std::vector<Point>> groups;
  for (const Point& p : places) {
    std::vector<std::size_t> near;
    for (std::size_t g = 0; g < groups.size(); ++g) {
      for (const Point& q : groups[g]) {
        if (std::hypot(p.x - q.x, p.y - q.y) <= kApart) {
          near.push_back(g);
          // One place within reach is enough, and stopping here lists a group only once, which the
          // merge below depends on.
          break;
        }
      }
    }
    if (near.empty()) {
      groups.push_back({p});
      continue;
    }
    // p joins the first group and brings the others it links along.
    std::vector<Point>& first = groups[near[0]];
    first.push_back(p);
    // Runs backwards so that erasing a group leaves the indexes still to be visited correct. The
    // indexes in near rise, so the erased groups lie behind the first one and the reference to it
    // stays valid. The loop stops short of index 0, the group that receives the others.
    for (std::size_t i = near.size(); i-- > 1;) {
      first.insert(first.end(), groups[near[i]].begin(), groups[near[i]].end());
      groups.erase(groups.begin() + static_cast<std::ptrdiff_t>(near[i]));
    }
  }
  // The largest group comes first because mapSvg makes group 0 the main view. A stable sort keeps
  // groups of equal size in their earlier order, so the same record gives the same layout.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.size() > b.size(); });
  return groups;
}

View viewOf(const std::vector<Point>& places) {
  View view;
  // Starts inside out, so that the first place sets all four limits. The list must not be empty;
  // mapSvg sees to that by adding the origin when it has no places.
  view.minX = view.minY = std::numeric_limits<float>::max();
  view.maxX = view.maxY = std::numeric_limits<float>::lowest();
  for (const Point& p : places) {
    view.minX = std::min(view.minX, p.x);
    view.minY = std::min(view.minY, p.y);
    view.maxX = std::max(view.maxX, p.x);
    view.maxY = std::max(view.maxY, p.y);
  }
  // At least 40 units each way, and a margin around.
  const float growX = std::max(0.0f, 40.0f - (view.maxX - view.minX)) / 2 + kViewMargin;
  // A single place grows by 20 + 15 on each side to 70 units, an extent of 30 by 5 + 15 to 70, and
  // one of 40 or more only by the margin. The result is never zero wide, which matters because
  // mapSvg divides by the span.
  const float growY = std::max(0.0f, 40.0f - (view.maxY - view.minY)) / 2 + kViewMargin;
  view.minX -= growX;
  view.maxX += growX;
  view.minY -= growY;
  view.maxY += growY;
  return view;
}

// Rounds up to the next step in the list: 12 gives 20, 25 stays 25. Above 500 the answer is 1000,
// however large the input.
double niceStep(double worldUnits) {
  for (const double step : {5.0, 10.0, 20.0, 25.0, 50.0, 100.0, 200.0, 500.0}) {
    if (step >= worldUnits) {
      return step;
    }
  }
  return 1000.0;
}

struct MarkerStyle {
  const char* kind;
  const char* colour;
  const char* legend;
};

// Colours and legend entries both come from this table, in this order. The last row doubles as the
// style for kinds not listed, so new rows belong above it.
constexpr MarkerStyle kMarkerStyles[] = {
    {"start", "#1b7f3b", "start"},
    {"end", "#222", "end"},
    {"bonded", "#c9a000", "bonded"},
    {"stay", "#2c5aa0", "told to stay / waits"},
    {"fight", "#b22222", "fight"},
    {"marked", "#b22222", "shot and marked"},
    {"carcass", "#7a4b1e", "carcass fed"},
    {"danger", "#7b2d8e", "danger"},
    {"target", "#2e8b57", "tracking target"},
    {"horse", "#6b4a26", "horse"},
    {"spot", "#555", "spot"},
};

const MarkerStyle& styleOf(const std::string& kind) {
  for (const MarkerStyle& style : kMarkerStyles) {
    if (kind == style.kind) {
      return style;
    }
  }
  // A kind missing from the table is drawn in the style of the last row instead of failing.
  return kMarkerStyles[std::size(kMarkerStyles) - 1];
}

// The shape depends on the kind and the colour on the table, so a new kind works without a branch
// here and appears as a dot. The kind is also written out as a class name, unescaped.
std::string symbol(const std::string& kind, double x, double y) {
  const MarkerStyle& style = styleOf(kind);
  const std::string c = style.colour;
  const std::string head = "<g class=\"marker " + kind + "\">";
  std::string body;
  if (kind == "marked" || kind == "carcass") {
    body = "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"6\" fill=\"none\" stroke=\"" +
           c + "\" stroke-width=\"3\"/>";
  } else if (kind == "danger") {
    body = "<polygon points=\"" + num(x) + "," + num(y - 7) + " " + num(x - 6) + "," + num(y + 5) +
           " " + num(x + 6) + "," + num(y + 5) + "\" fill=\"" + c + "\"/>";
  } else if (kind == "target" || kind == "end" || kind == "horse") {
    body = "<rect x=\"" + num(x - 5) + "\" y=\"" + num(y - 5) +
           "\" width=\"10\" height=\"10\" fill=\"" + c + "\"/>";
  } else if (kind == "fight") {
    body = "<path d=\"M" + num(x - 5) + " " + num(y - 5) + " L" + num(x + 5) + " " + num(y + 5) +
           " M" + num(x + 5) + " " + num(y - 5) + " L" + num(x - 5) + " " + num(y + 5) +
           "\" stroke=\"" + c + "\" stroke-width=\"2.5\"/>";
  } else if (kind == "bonded") {
    body = "<polygon points=\"" + num(x) + "," + num(y - 7) + " " + num(x + 7) + "," + num(y) +
           " " + num(x) + "," + num(y + 7) + " " + num(x - 7) + "," + num(y) + "\" fill=\"" + c +
           "\"/>";
  } else {
    body = "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"4.5\" fill=\"" + c + "\"/>";
  }
  return head + body + "</g>\n";
}

// Paths keep a point only once it is a pixel from the last one kept; a
// jump (teleport) is drawn as a thin dotted hop.
struct DrawnPath {
  std::vector<std::vector<std::pair<double, double>>> runs;
  std::vector<std::pair<std::pair<double, double>, std::pair<double, double>>> jumps;
};

DrawnPath drawnPath(const View& view, const std::vector<PathPoint>& points) {
  DrawnPath path;
  for (const PathPoint& p : points) {
    const std::pair<double, double> at{view.px(p.x), view.py(p.y)};
    if (path.runs.empty() || p.jump) {
      // The hop starts at the last point kept in the earlier run. A jump flag on the very first
      // point has nothing to start from, so it opens a run without a hop.
      if (!path.runs.empty() && !path.runs.back().empty()) {
        path.jumps.push_back({path.runs.back().back(), at});
      }
      path.runs.emplace_back();
    }
    auto& run = path.runs.back();
    // Measured from the last point kept, not from the previous sample, so slow movement still adds
    // up: in steps of 0.4 px, every third sample is kept. A path may therefore end up to a pixel
    // short of its last sample.
    if (run.empty() ||
        std::hypot(run.back().first - at.first, run.back().second - at.second) >= 1.0) {
      run.push_back(at);
    }
  }
  return path;
}

std::string polyline(const DrawnPath& path, const std::string& cls, const std::string& style) {
  std::string out;
  for (const auto& run : path.runs) {
    // A run of one point has no line to draw, but it still serves as the end of a hop in the loop
    // below.
    if (run.size() < 2) {
      continue;
    }
    out += "<polyline class=\"" + cls + "\" fill=\"none\" " + style + " points=\"";
    for (const auto& [x, y] : run) {
      out += num(x) + "," + num(y) + " ";
    }
    out += "\"/>\n";
  }
  for (const auto& [from, to] : path.jumps) {
    out += "<line class=\"jump\" x1=\"" + num(from.first) + "\" y1=\"" + num(from.second) +
           "\" x2=\"" + num(to.first) + "\" y2=\"" + num(to.second) +
           "\" stroke=\"#777\" stroke-width=\"1\" stroke-dasharray=\"1 4\"/>\n";
  }
  return out;
}

std::vector<Marker> mapMarkers(const SessionRecord& record) {
  std::vector<Marker> markers;
  if (!record.playerPath.empty()) {
    // The path's own ends go in first, so they come before the recorded markers when symbols are
    // drawn and labels look for room.
    markers.push_back(
        {"start", "start", {record.playerPath.front().x, record.playerPath.front().y}});
    markers.push_back({"end", "end", {record.playerPath.back().x, record.playerPath.back().y}});
  }
  for (const Marker& m : record.markers) {
    // One marker for repeats of the same thing at the same spot.
    const bool repeat = std::any_of(markers.begin(), markers.end(), [&](const Marker& o) {
      // Compared with the markers already kept, so the earliest of a cluster survives, with its
      // label. Different kinds at one spot are both kept.
      return o.kind == m.kind && std::hypot(o.at.x - m.at.x, o.at.y - m.at.y) < 4.0f;
    });
    if (!repeat) {
      markers.push_back(m);
    }
  }
  return markers;
}

std::string markerLabel(const Marker& m) {
  if (m.kind == "start" || m.kind == "end" || m.kind == "stay" || m.kind == "bonded") {
    return m.label;
  }
  if (m.kind == "marked") {
    return m.label + " (shot, marked)";
  }
  if (m.kind == "target") {
    return m.label + " (tracking target)";
  }
  if (m.kind == "carcass") {
    return m.label + " (carcass fed)";
  }
  return m.label;
}

// Labels are gathered in a string of their own and appended last, so no path or symbol is painted
// over them. The order of the place() calls sets who gets room first: landmark names, then marker
// labels, then the times along the paths.
std::string drawView(const View& view, const SessionScript& script, const SessionRecord& record,
                     const std::vector<Marker>& markers) {
  std::string svg = "<g id=\"" + view.id + "\">\n";
  // References by id reach across the whole document, so the view's id is part of the clip's id
  // and two views do not cut by each other's frame.
  svg += "<clipPath id=\"clip-" + view.id + "\"><rect x=\"" + num(view.left) + "\" y=\"" +
         num(view.top) + "\" width=\"" + num(view.width()) + "\" height=\"" + num(view.height()) +
         "\"/></clipPath>\n";
  svg += "<rect class=\"frame\" x=\"" + num(view.left) + "\" y=\"" + num(view.top) + "\" width=\"" +
         num(view.width()) + "\" height=\"" + num(view.height()) +
         "\" fill=\"#f4efe1\" stroke=\"#999\"/>\n";
  svg += text(view.left, view.top - 8, view.title, "#333", 13, "title");

  // Grid lines about every 40 px, on round world values.
  const double step = niceStep(40.0 / view.scale);
  svg += "<g class=\"grid\" stroke=\"#e0d8c4\" stroke-width=\"1\">\n";
  for (double x = std::ceil(view.minX / step) * step; x <= view.maxX; x += step) {
    svg += "<line x1=\"" + num(view.px(static_cast<float>(x))) + "\" y1=\"" + num(view.top) +
           "\" x2=\"" + num(view.px(static_cast<float>(x))) + "\" y2=\"" +
           num(view.top + view.height()) + "\"/>\n";
  }
  for (double y = std::ceil(view.minY / step) * step; y <= view.maxY; y += step) {
    svg += "<line x1=\"" + num(view.left) + "\" y1=\"" + num(view.py(static_cast<float>(y))) +
           "\" x2=\"" + num(view.left + view.width()) + "\" y2=\"" +
           num(view.py(static_cast<float>(y))) + "\"/>\n";
  }
  svg += "</g>\n";

  LabelPlacer labels;
  const Box within = view.box();
  // The scale bar, about a quarter of the view wide.
  const double units = niceStep(view.width() / view.scale / 5.0);
  const double barX = view.left + 10;
  const double barY = view.top + view.height() - 14;
  std::string scaleBar = "<g class=\"scale-bar\"><rect x=\"" + num(barX - 4) + "\" y=\"" +
                         num(barY - 14) + "\" width=\"" + num(units * view.scale + 8) +
                         "\" height=\"22\" fill=\"#f4efe1\" opacity=\"0.85\"/><line x1=\"" +
                         num(barX) + "\" y1=\"" + num(barY) + "\" x2=\"" +
                         num(barX + units * view.scale) + "\" y2=\"" + num(barY) +
                         "\" stroke=\"#333\" stroke-width=\"3\"/>";
  // niceStep returns whole numbers, so num ends in ".0" here and dropping two characters turns
  // "50.0" into "50".
  const std::string barText = num(units).substr(0, num(units).size() - 2) + " units";
  scaleBar += "</g>\n" + text(barX, barY - 4, barText, "#333", 10, "scale-label");
  // Entered before the first label looks for a spot. The bar is drawn near the end, and a label
  // beneath it would clash with it.
  labels.block({barX - 4, barY - 14, units * view.scale + 8, 22});
  std::string labelSvg;
  for (const Landmark& l : script.landmarks) {
    if (!view.contains(l.x, l.y)) {
      continue;
    }
    // A landmark's y is its southern edge, while a box starts at the top, so the top comes from y
    // plus height.
    const Box building{view.px(l.x), view.py(l.y + l.height), l.width * view.scale,
                       l.height * view.scale};
    svg += "<rect class=\"building\" x=\"" + num(building.x) + "\" y=\"" + num(building.y) +
           "\" width=\"" + num(building.w) + "\" height=\"" + num(building.h) +
           "\" fill=\"#b58b5a\" stroke=\"#6b4a26\"/>\n";
    labels.block(building);
    labelSvg += labels.place(building.x + building.w, building.y + building.h / 2, l.name,
                             "#3b2a14", 12, within);
  }

  svg += "<g clip-path=\"url(#clip-" + view.id + ")\">\n";
  // The path is handed over whole, including what lies outside the view. The clip group cuts it at
  // the frame, so a line leaving the view runs right up to the edge.
  const DrawnPath player = drawnPath(view, record.playerPath);
  svg += polyline(player, "player-path",
                  "stroke=\"#2c5aa0\" stroke-width=\"2.5\" stroke-linejoin=\"round\"");
  std::vector<DrawnPath> dogs;
  for (const auto& path : record.dogPaths) {
    dogs.push_back(drawnPath(view, path));
    svg += polyline(dogs.back(), "dog-path",
                    "stroke=\"#d9822b\" stroke-width=\"2\" stroke-dasharray=\"6 3\" "
                    "stroke-linejoin=\"round\"");
  }
  std::vector<PathPoint> legs;
  for (const Point& p : record.trackingLegs) {
    // Legs carry no time or jumps; filling in 0 and false lets them share drawnPath and come out
    // as one unbroken run.
    legs.push_back({p.x, p.y, 0, false});
  }
  svg += polyline(drawnPath(view, legs), "tracking-legs", "stroke=\"#2e8b57\" stroke-width=\"3\"");
  svg += "</g>\n";
  for (const DrawnPath* path : {&player}) {
    for (const auto& run : path->runs) {
      // Begins at 1 because a segment needs the point before it; a run with a single point blocks
      // nothing.
      for (std::size_t i = 1; i < run.size(); ++i) {
        labels.path(run[i - 1].first, run[i - 1].second, run[i].first, run[i].second);
      }
    }
  }
  for (const DrawnPath& path : dogs) {
    for (const auto& run : path.runs) {
      for (std::size_t i = 1; i < run.size(); ++i) {
        labels.path(run[i - 1].first, run[i - 1].second, run[i].first, run[i].second);
      }
    }
  }

  // Markers first block their spots, then get their labels.
  std::vector<const Marker*> shown;
  for (const Marker& m : markers) {
    if (view.contains(m.at.x, m.at.y)) {
      const double x = view.px(m.at.x);
      const double y = view.py(m.at.y);
      svg += symbol(m.kind, x, y);
      // Seven pixels each way, the reach of the diamond's tips, so labels stay clear of the symbol
      // and not just of its centre.
      labels.block({x - 7, y - 7, 14, 14});
      // Points into the caller's list, which does not change while the view is drawn.
      shown.push_back(&m);
    }
  }
  for (const Marker* m : shown) {
    labelSvg += labels.place(view.px(m->at.x), view.py(m->at.y), markerLabel(*m),
                             styleOf(m->kind).colour, 11, within);
  }

  // Time marks each minute of the session along both paths; a label where
  // there is room.
  const auto timeMarks = [&](const std::vector<PathPoint>& points, const char* colour,
                             const char* cls) {
    uint64_t next = 0;
    // Far outside the picture, so that the first mark passes the distance test below.
    double lastX = -1e9;
    double lastY = -1e9;
    for (const PathPoint& p : points) {
      // A point outside the view does not move next forward, so a path that comes back into view
      // is marked at its first point there.
      if (p.timeMs < next || !view.contains(p.x, p.y)) {
        continue;
      }
      // The start of the following minute: a point at 61500 ms sets 120000. Minutes without a
      // sample get no mark of their own.
      next = (p.timeMs / 60000 + 1) * 60000;
      const double x = view.px(p.x);
      const double y = view.py(p.y);
      // Standing still: the first minute there is marked, not every one.
      if (std::hypot(x - lastX, y - lastY) < 10.0) {
        // Skips after next has moved on, so the minute spent standing counts as done and the next
        // test waits for the following one.
        continue;
      }
      lastX = x;
      lastY = y;
      svg += "<circle class=\"" + std::string(cls) + "\" cx=\"" + num(x) + "\" cy=\"" + num(y) +
             "\" r=\"2.5\" fill=\"" + colour + "\" stroke=\"#fff\" stroke-width=\"0.8\"/>\n";
      // The dot is already drawn, so it stays even when its time finds no room.
      labelSvg += labels.place(x, y, clock(p.timeMs), colour, 9, within);
    }
  };
  timeMarks(record.playerPath, "#2c5aa0", "time-mark");
  for (const auto& path : record.dogPaths) {
    timeMarks(path, "#b0601a", "time-mark");
  }

  // Drawn after the paths and symbols so that its half-clear backing lies over them and the bar
  // stays readable.
  svg += scaleBar;
  return svg + labelSvg + "</g>\n";
}

}  // namespace

std::string mapSvg(const SessionScript& script, const SessionRecord& record) {
  const std::vector<Marker> markers = mapMarkers(record);
  std::vector<Point> places;
  for (const Marker& m : markers) {
    places.push_back(m.at);
  }
  for (const Landmark& l : script.landmarks) {
    places.push_back({l.x, l.y});
    // With both opposite corners among the places, the frame is wide enough for the building and
    // not only for its anchor.
    places.push_back({l.x + l.width, l.y + l.height});
  }
  if (places.empty()) {
    // Keeps the list from being empty: viewOf needs a place to frame, and the layout below reads
    // views[0].
    places.push_back({0.0f, 0.0f});
  }
  const std::vector<std::vector<Point>> groups = groupPlaces(places);

  // The main view holds the most; each other place is an inset to its right.
  constexpr double kMainSize = 640.0;
  constexpr double kInsetSize = 240.0;
  constexpr double kMargin = 40.0;
  constexpr double kHeader = 70.0;
  std::vector<View> views;
  double insetTop = kHeader;
  for (std::size_t g = 0; g < groups.size(); ++g) {
    View view = viewOf(groups[g]);
    // The longer side fills the given size and the shorter follows in proportion: 200 by 100 units
    // at 640 px gives scale 3.2 and a view of 640 by 320.
    const double span = std::max(view.maxX - view.minX, view.maxY - view.minY);
    if (g == 0) {
      view.id = "view-main";
      view.scale = kMainSize / span;
      view.left = kMargin;
      view.top = kHeader;
      view.title = "Where things happen (north up)";
    } else {
      view.id = "view-inset-" + std::to_string(g);
      view.scale = kInsetSize / span;
      // Relies on group 0 having been stored already, as the column of insets begins to the right
      // of the main view.
      view.left = kMargin * 2 + views[0].width();
      view.top = insetTop;
      // The distance in the title runs from centre to centre of the two views, in world units.
      const float dx = (view.minX + view.maxX) / 2 - (views[0].minX + views[0].maxX) / 2;
      const float dy = (view.minY + view.maxY) / 2 - (views[0].minY + views[0].maxY) / 2;
      char title[96];
      std::snprintf(title, sizeof title, "Inset: %.0f units away (a long ride)",
                    std::hypot(dx, dy));
      view.title = title;
      // Insets stack downwards; the margin between them also leaves room for the next title, which
      // is written 8 px above its frame.
      insetTop += view.height() + kMargin;
    }
    views.push_back(view);
  }
  double width = views[0].left + views[0].width() + kMargin;
  double bottom = views[0].top + views[0].height();
  for (const View& view : views) {
    // The insets may reach lower or further right than the main view, so the page size and the
    // legend's position come from the largest extent found.
    width = std::max(width, view.left + view.width() + kMargin);
    bottom = std::max(bottom, view.top + view.height());
  }
  const double legendTop = bottom + 30.0;
  // The marker legend wraps onto as many rows as the width needs.
  const double legendWidth = width - 2 * kMargin;
  double rowsWidth = 0.0;
  int rows = 1;
  for (const MarkerStyle& style : kMarkerStyles) {
    // Estimated width of an entry: 30 px for symbol and gap plus 6.6 px a character, so "start"
    // takes 63. The drawing loop further down uses the same sum, and the two must stay equal or
    // the page height will not fit the rows.
    const double item = 30 + 6.6 * static_cast<double>(std::string(style.legend).size());
    if (rowsWidth + item > legendWidth) {
      ++rows;
      rowsWidth = 0.0;
    }
    rowsWidth += item;
  }
  // One row more than the markers need, for the line samples that come first in the legend.
  const double height = legendTop + 28.0 * (rows + 1) + 10.0;

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) +
                    "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " +
                    num(height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#fbf8f0\"/>\n";
  svg += text(kMargin, 26, script.title, "#333", 16, "title");
  for (const View& view : views) {
    svg += drawView(view, script, record, markers);
  }

  // The legend: lines, then the marker symbols in rows.
  svg += "<g class=\"legend\">\n";
  double x = kMargin;
  // Writes to svg and moves x along by reference, so the calls below set out the entries from left
  // to right. The name "player" advances x by 44 + 39.6 px.
  const auto line = [&](const char* colour, const char* dash, const std::string& name) {
    svg += "<line x1=\"" + num(x) + "\" y1=\"" + num(legendTop) + "\" x2=\"" + num(x + 26) +
           "\" y2=\"" + num(legendTop) + "\" stroke=\"" + colour +
           "\" stroke-width=\"3\" stroke-dasharray=\"" + dash + "\"/>\n";
    svg += text(x + 32, legendTop + 4, name, "#333", 11, "legend");
    x += 44 + 6.6 * static_cast<double>(name.size());
  };
  line("#2c5aa0", "none", "player");
  line("#d9822b", "6 3", "dog");
  line("#2e8b57", "none", "tracking legs");
  line("#777", "1 4", "teleport (jump)");
  svg += "<circle cx=\"" + num(x + 4) + "\" cy=\"" + num(legendTop) +
         "\" r=\"2.5\" fill=\"#2c5aa0\"/>";
  svg += text(x + 12, legendTop + 4, "time mark (min:s)", "#333", 11, "legend");
  // Back to the left edge for the marker rows, since the line samples have moved x along.
  x = kMargin;
  double row = legendTop + 28;
  for (const MarkerStyle& style : kMarkerStyles) {
    const std::string name = style.legend;
    // Wraps before drawing, so an entry that would cross the right margin opens the next row
    // whole.
    if (x + 30 + 6.6 * static_cast<double>(name.size()) > width - kMargin) {
      x = kMargin;
      row += 28;
    }
    svg += symbol(style.kind, x + 6, row);
    svg += text(x + 16, row + 4, name, "#333", 11, "legend");
    x += 30 + 6.6 * static_cast<double>(name.size());
  }
  svg += "</g>\n</svg>\n";
  return svg;
}

namespace {

// Screen fractions to pixels of an outline of a 16:9 screen.
constexpr double kScreenWidth = 320.0;
constexpr double kScreenHeight = 180.0;
// Side in pixels of the square that holds the enlarged sprites.
constexpr double kZoomSize = 150.0;

std::string rgb(const DrawnSprite& s) {
  char colour[32];
  std::snprintf(colour, sizeof colour, "rgb(%d,%d,%d)", s.red, s.green, s.blue);
  return colour;
}

// The number at the end of a texture name (rpg_meter_42), -1 when none.
int trailingNumber(const std::string& texture) {
  const std::size_t underscore = texture.rfind('_');
  // Covers names without an underscore and names that end in one, where there is no digit to read.
  if (underscore == std::string::npos || underscore + 1 >= texture.size()) {
    return -1;
  }
  int value = 0;
  for (std::size_t i = underscore + 1; i < texture.size(); ++i) {
    // One other character after the last underscore rejects the whole ending, so rpg_meter_track
    // gives -1 and not a partial number.
    if (texture[i] < '0' || texture[i] > '9') {
      return -1;
    }
    value = value * 10 + (texture[i] - '0');
  }
  return value;
}

// One sprite as the player sees it, in the box (x, y, w, h).
std::string sprite(const DrawnSprite& s, double x, double y, double w, double h,
                   const std::string& clipId) {
  const double cx = x + w / 2;
  const double cy = y + h / 2;
  // Half the shorter side, so rings and discs stay round and inside a box that is not square.
  const double r = std::min(w, h) / 2;
  const std::string colour = rgb(s);
  // Alpha runs from 0 to 255, so 128 becomes 0.5. A sprite that is not visible is still drawn, but
  // faintly, so the picture shows that it was asked for.
  const std::string opacity = num(s.visible ? s.alpha / 255.0 : 0.25);
  const std::string head = "<g class=\"sprite\" data-texture=\"" + escaped(s.texture) + "\">";
  const int number = trailingNumber(s.texture);
  std::string body;
  if (s.texture == "rpg_background") {
    body = "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r) + "\" fill=\"" +
           colour + "\" fill-opacity=\"" + opacity + "\"/>";
  } else if (s.texture.rfind("rpg_meter_track", 0) == 0) {
    // Tested ahead of the numbered meters because its name begins with the same rpg_meter_ prefix.
    body = "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r * 0.88) +
           "\" fill=\"none\" stroke=\"" + colour + "\" stroke-opacity=\"" + opacity +
           "\" stroke-width=\"" + num(r * 0.16) + "\"/>";
  } else if (s.texture.rfind("rpg_meter_", 0) == 0 && number >= 0) {
    // The ring filled clockwise from the top to (index + 1) of 100.
    const double fraction = std::min(1.0, (number + 1) / 100.0);
    // Sine for x and minus cosine for y start at the top and turn clockwise on a page whose y
    // grows downwards. rpg_meter_24 is a quarter, so the arc ends at the right; rpg_meter_49 is a
    // half and ends at the bottom.
    const double angle = fraction * 2 * std::numbers::pi;
    const double ring = r * 0.84;
    const double ex = cx + ring * std::sin(angle);
    const double ey = cy - ring * std::cos(angle);
    // An SVG arc that ends where it starts is not drawn at all, so a full ring has to be a circle.
    if (fraction >= 1.0) {
      body = "<circle class=\"meter-ring\" data-fill=\"" + num(fraction) + "\" cx=\"" + num(cx) +
             "\" cy=\"" + num(cy) + "\" r=\"" + num(ring) + "\" fill=\"none\" stroke=\"" + colour +
             "\" stroke-opacity=\"" + opacity + "\" stroke-width=\"" + num(r * 0.2) + "\"/>";
    } else {
      // The arc's flags choose among the possible curves between the two points: the first asks
      // for the long way round once more than half is filled, the second for clockwise.
      body = "<path class=\"meter-ring\" data-fill=\"" + num(fraction) + "\" d=\"M" + num(cx) +
             " " + num(cy - ring) + " A" + num(ring) + " " + num(ring) + " 0 " +
             (fraction > 0.5 ? "1" : "0") + " 1 " + num(ex) + " " + num(ey) +
             "\" fill=\"none\" stroke=\"" + colour + "\" stroke-opacity=\"" + opacity +
             "\" stroke-width=\"" + num(r * 0.2) + "\"/>";
    }
  } else if (s.texture.rfind("core_state_", 0) == 0 && number >= 0) {
    // The core filled from the bottom to (state + 1) of 16.
    const double fraction = std::min(1.0, (number + 1) / 16.0);
    const double core = r * 0.55;
    // The filled disc is cut by a rectangle that rises from the bottom. core_state_7 is 8 of 16,
    // so the rectangle starts at the centre line and shows the lower half. Its id has to be unique
    // in the document, or one core would be cut to another's level.
    body = "<clipPath id=\"" + clipId + "\"><rect x=\"" + num(cx - core) + "\" y=\"" +
           num(cy + core - 2 * core * fraction) + "\" width=\"" + num(2 * core) + "\" height=\"" +
           num(2 * core * fraction) + "\"/></clipPath>" + "<circle cx=\"" + num(cx) + "\" cy=\"" +
           num(cy) + "\" r=\"" + num(core) + "\" fill=\"none\" stroke=\"" + colour +
           "\" stroke-width=\"1\"/>" + "<circle class=\"core-fill\" data-fill=\"" + num(fraction) +
           "\" cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(core) + "\" fill=\"" +
           colour + "\" fill-opacity=\"" + opacity + "\" clip-path=\"url(#" + clipId + ")\"/>";
  } else if (s.texture == "rpg_agitation") {
    std::string points;
    // Sixteen corners, 22.5 degrees apart, alternate between 0.6 and 0.3 of the radius, which
    // makes a star of eight spikes with one pointing up.
    for (int i = 0; i < 16; ++i) {
      const double a = i * std::numbers::pi / 8;
      const double rr = (i % 2 == 0 ? 0.6 : 0.3) * r;
      points += num(cx + rr * std::sin(a)) + "," + num(cy - rr * std::cos(a)) + " ";
    }
    body = "<polygon class=\"agitation\" points=\"" + points + "\" fill=\"" + colour +
           "\" fill-opacity=\"" + opacity + "\"/>";
  } else if (s.texture == "blip_animal") {
    body = "<circle cx=\"" + num(cx) + "\" cy=\"" + num(cy) + "\" r=\"" + num(r * 0.5) +
           "\" fill=\"" + colour + "\" fill-opacity=\"" + opacity + "\"/>";
  } else {
    // Textures without a drawing of their own appear as an outline, so their place and size can
    // still be seen.
    body = "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
           num(h) + "\" fill=\"none\" stroke=\"" + colour + "\"/>";
  }
  return head + body + "</g>\n";
}

}  // namespace

std::string hudSvg(const SessionRecord& record) {
  const double panel = kScreenWidth + 40.0;
  // One panel wide at least, so a record without snapshots still gives a valid, empty picture.
  const double width = panel * static_cast<double>(std::max<std::size_t>(record.huds.size(), 1));
  const double zoomTop = 60.0 + kScreenHeight + 20.0;
  const double legendTop = zoomTop + kZoomSize + 24.0;
  // Leaves room for six texture lines of 14 px under the enlarged view.
  const double height = legendTop + 6 * 14.0 + 20.0;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) +
                    "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " +
                    num(height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#1d1d1d\"/>\n";
  for (std::size_t i = 0; i < record.huds.size(); ++i) {
    const HudSnapshot& snapshot = record.huds[i];
    const double left = panel * static_cast<double>(i) + 20.0;
    svg += "<g class=\"panel\" id=\"hud-" + std::to_string(i) + "\">\n";
    // A negative core value stands for having no companion.
    const std::string core =
        snapshot.core < 0 ? "no companion" : "core " + std::to_string(snapshot.core);
    svg += text(left, 28, snapshot.name, "#fff", 15, "title");
    svg += text(left, 46, core + ", " + formatTime(snapshot.timeMs), "#ccc", 11, "title");
    svg += "<rect class=\"screen\" x=\"" + num(left) + "\" y=\"60\" width=\"" + num(kScreenWidth) +
           "\" height=\"" + num(kScreenHeight) +
           "\" fill=\"#2b3a2b\" stroke=\"#aaa\" stroke-width=\"1.5\"/>\n";
    if (snapshot.sprites.empty()) {
      svg += text(left + 10, 80, "nothing drawn", "#bbb", 12, "note");
    }
    // Where the meter sits, at its size on the screen, and the same enlarged.
    double minX = 1.0;
    // Sprite positions are fractions of the screen, so the limits start reversed at 1 and 0 and
    // close in on the sprites. Without sprites they stay reversed, and the code that uses them is
    // skipped.
    double minY = 1.0;
    double maxX = 0.0;
    double maxY = 0.0;
    for (const DrawnSprite& s : snapshot.sprites) {
      minX = std::min(minX, double{s.centreX - s.width / 2});
      maxX = std::max(maxX, double{s.centreX + s.width / 2});
      minY = std::min(minY, double{s.centreY - s.height / 2});
      maxY = std::max(maxY, double{s.centreY + s.height / 2});
    }
    int index = 0;
    for (const DrawnSprite& s : snapshot.sprites) {
      // Sprites are placed by their centre, while sprite() wants the top left corner: a centre of
      // 0.5 and a width of 0.1 start at 0.45, which is 144 px into the screen.
      svg += sprite(s, left + (s.centreX - s.width / 2) * kScreenWidth,
                    60 + (s.centreY - s.height / 2) * kScreenHeight, s.width * kScreenWidth,
                    s.height * kScreenHeight,
                    "clip-" + std::to_string(i) + "-true-" + std::to_string(index++));
    }
    if (!snapshot.sprites.empty()) {
      // The longer side of the area around the sprites fills the square. An area of 0.1 by 0.1 of
      // the screen measures 32 by 18 px, so it is enlarged about 4.7 times.
      const double zoom =
          kZoomSize / std::max((maxX - minX) * kScreenWidth, (maxY - minY) * kScreenHeight);
      const double zoomLeft = left + (kScreenWidth - kZoomSize) / 2;
      svg += "<rect class=\"zoom-spot\" x=\"" + num(left + minX * kScreenWidth - 2) + "\" y=\"" +
             num(60 + minY * kScreenHeight - 2) + "\" width=\"" +
             num((maxX - minX) * kScreenWidth + 4) + "\" height=\"" +
             num((maxY - minY) * kScreenHeight + 4) +
             "\" fill=\"none\" stroke=\"#ffd700\" stroke-width=\"1\"/>\n";
      svg += "<line x1=\"" + num(left + maxX * kScreenWidth + 2) + "\" y1=\"" +
             num(60 + maxY * kScreenHeight) + "\" x2=\"" + num(zoomLeft) + "\" y2=\"" +
             num(zoomTop) + "\" stroke=\"#ffd700\" stroke-width=\"0.7\"/>\n";
      svg += "<rect class=\"zoom\" x=\"" + num(zoomLeft) + "\" y=\"" + num(zoomTop) +
             "\" width=\"" + num(kZoomSize) + "\" height=\"" + num(kZoomSize) +
             "\" fill=\"#2b3a2b\" stroke=\"#ffd700\"/>\n";
      // Counting restarts for the second drawing; the word "zoom" in the id keeps its clips apart
      // from those of the first.
      index = 0;
      for (const DrawnSprite& s : snapshot.sprites) {
        // Taking off minX and minY moves the corner of the sprites' area to the corner of the
        // square. The screen's own width and height still apply, so the proportions match the
        // small drawing.
        svg += sprite(s, zoomLeft + (s.centreX - s.width / 2 - minX) * kScreenWidth * zoom,
                      zoomTop + (s.centreY - s.height / 2 - minY) * kScreenHeight * zoom,
                      s.width * kScreenWidth * zoom, s.height * kScreenHeight * zoom,
                      "clip-" + std::to_string(i) + "-zoom-" + std::to_string(index++));
      }
    }
    // The textures, for modders.
    double y = legendTop;
    for (const DrawnSprite& s : snapshot.sprites) {
      // Names the texture and its dictionary with the raw colour values, including the exact alpha
      // that the drawing rounds.
      const std::string line = s.texture + " (" + s.dictionary + ")" +
                               (s.visible ? "" : " not loaded") + " rgba " + std::to_string(s.red) +
                               "," + std::to_string(s.green) + "," + std::to_string(s.blue) + "," +
                               std::to_string(s.alpha);
      svg += "<rect x=\"" + num(left) + "\" y=\"" + num(y - 8) +
             "\" width=\"8\" height=\"8\" fill=\"" + rgb(s) + "\" stroke=\"#888\"/>";
      svg += text(left + 12, y, line, "#ddd", 9, "legend");
      y += 14.0;
    }
    svg += "</g>\n";
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace sim::demo
