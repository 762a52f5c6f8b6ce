// The demo's two pictures as SVG text: a top-down map of the session and
// the HUD meter at the recorded moments.
#include <algorithm>
#include <cstdio>
#include <limits>
#include <string>

#include "sim/demo/pictures.h"

namespace sim::demo {
namespace {

std::string num(double value) {
  char buffer[32];
  std::snprintf(buffer, sizeof buffer, "%.1f", value);
  return buffer;
}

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

// World units to picture pixels, north up.
struct MapFrame {
  float minX = std::numeric_limits<float>::max();
  float minY = std::numeric_limits<float>::max();
  float maxX = std::numeric_limits<float>::lowest();
  float maxY = std::numeric_limits<float>::lowest();
  double scale = 1.0;
  double margin = 40.0;

  void include(float x, float y) {
    minX = std::min(minX, x);
    minY = std::min(minY, y);
    maxX = std::max(maxX, x);
    maxY = std::max(maxY, y);
  }
  double px(float x) const { return margin + (x - minX) * scale; }
  double py(float y) const { return margin + (maxY - y) * scale; }
};

template <typename P>
std::string polyline(const MapFrame& frame, const std::vector<P>& points,
                     const std::string& style) {
  if (points.size() < 2) {
    return "";
  }
  std::string out = "<polyline fill=\"none\" " + style + " points=\"";
  for (const P& p : points) {
    out += num(frame.px(p.x)) + "," + num(frame.py(p.y)) + " ";
  }
  return out + "\"/>\n";
}

std::string label(double x, double y, const std::string& text, const char* colour, int size = 12) {
  return "<text x=\"" + num(x) + "\" y=\"" + num(y) + "\" font-size=\"" + std::to_string(size) +
         "\" fill=\"" + colour + "\" font-family=\"sans-serif\">" + escaped(text) + "</text>\n";
}

}  // namespace

std::string mapSvg(const SessionScript& script, const SessionRecord& record) {
  MapFrame frame;
  for (const PathPoint& p : record.playerPath) {
    frame.include(p.x, p.y);
  }
  for (const auto& path : record.dogPaths) {
    for (const PathPoint& p : path) {
      frame.include(p.x, p.y);
    }
  }
  for (const Marker& m : record.markers) {
    frame.include(m.at.x, m.at.y);
  }
  for (const Landmark& l : script.landmarks) {
    frame.include(l.x, l.y);
    frame.include(l.x + l.width, l.y + l.height);
  }
  if (frame.minX > frame.maxX) {
    frame.include(0.0f, 0.0f);
  }
  const double span = std::max({frame.maxX - frame.minX, frame.maxY - frame.minY, 1.0f});
  frame.scale = 820.0 / span;
  const double width = frame.margin * 2 + (frame.maxX - frame.minX) * frame.scale;
  const double height = frame.margin * 2 + (frame.maxY - frame.minY) * frame.scale + 90.0;

  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) +
                    "\" height=\"" + num(height) + "\" viewBox=\"0 0 " + num(width) + " " +
                    num(height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#f4efe1\"/>\n";
  svg += label(frame.margin, 24, script.title + " (north up, world units)", "#333", 16);

  for (const Landmark& l : script.landmarks) {
    svg += "<rect x=\"" + num(frame.px(l.x)) + "\" y=\"" + num(frame.py(l.y + l.height)) +
           "\" width=\"" + num(l.width * frame.scale) + "\" height=\"" +
           num(l.height * frame.scale) + "\" fill=\"#b58b5a\" stroke=\"#6b4a26\"/>\n";
    svg += label(frame.px(l.x) + 4, frame.py(l.y + l.height) + 16, l.name, "#3b2a14", 13);
  }
  svg += polyline(frame, record.playerPath,
                  "stroke=\"#2c5aa0\" stroke-width=\"2.5\" stroke-linejoin=\"round\"");
  for (const auto& path : record.dogPaths) {
    svg += polyline(frame, path,
                    "stroke=\"#d9822b\" stroke-width=\"2\" stroke-dasharray=\"6 3\" "
                    "stroke-linejoin=\"round\"");
  }
  if (!record.trackingLegs.empty()) {
    svg += polyline(frame, record.trackingLegs, "stroke=\"#2e8b57\" stroke-width=\"3\"");
    for (std::size_t i = 0; i < record.trackingLegs.size(); ++i) {
      const Point& p = record.trackingLegs[i];
      svg += "<circle cx=\"" + num(frame.px(p.x)) + "\" cy=\"" + num(frame.py(p.y)) +
             "\" r=\"5\" fill=\"#2e8b57\"/>\n";
      svg += label(frame.px(p.x) + 7, frame.py(p.y) - 5, "leg " + std::to_string(i + 1), "#2e8b57",
                   11);
    }
  }
  for (const Marker& m : record.markers) {
    const double x = frame.px(m.at.x);
    const double y = frame.py(m.at.y);
    if (m.kind == "marked") {
      svg += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) +
             "\" r=\"7\" fill=\"none\" stroke=\"#b22222\" stroke-width=\"3\"/>\n";
      svg += label(x + 10, y + 4, m.label + " (shot, marked)", "#b22222");
    } else if (m.kind == "danger") {
      svg += "<polygon points=\"" + num(x) + "," + num(y - 8) + " " + num(x - 7) + "," +
             num(y + 6) + " " + num(x + 7) + "," + num(y + 6) + "\" fill=\"#7b2d8e\"/>\n";
      svg += label(x + 10, y + 4, m.label + " (danger)", "#7b2d8e");
    } else if (m.kind == "target") {
      svg += "<rect x=\"" + num(x - 6) + "\" y=\"" + num(y - 6) +
             "\" width=\"12\" height=\"12\" fill=\"#2e8b57\"/>\n";
      svg += label(x + 10, y + 4, m.label + " (tracking target)", "#2e8b57");
    } else {
      svg += "<circle cx=\"" + num(x) + "\" cy=\"" + num(y) + "\" r=\"4\" fill=\"#555\"/>\n";
      svg += label(x + 8, y + 4, m.label, "#555");
    }
  }

  // Legend.
  const double ly = height - 70.0;
  const auto legend = [&](double x, const char* colour, const char* dash, const char* text) {
    std::string out = "<line x1=\"" + num(x) + "\" y1=\"" + num(ly) + "\" x2=\"" + num(x + 30) +
                      "\" y2=\"" + num(ly) + "\" stroke=\"" + colour +
                      "\" stroke-width=\"3\" stroke-dasharray=\"" + dash + "\"/>\n";
    return out + label(x + 36, ly + 4, text, "#333");
  };
  svg += legend(frame.margin, "#2c5aa0", "none", "player");
  svg += legend(frame.margin + 120, "#d9822b", "6 3", "dog");
  svg += legend(frame.margin + 220, "#2e8b57", "none", "tracking legs");
  svg += label(frame.margin, ly + 26,
               "circle: animal shot and marked; triangle: danger; square: tracking target; "
               "brown: building",
               "#333", 11);
  svg += "</svg>\n";
  return svg;
}

std::string hudSvg(const SessionRecord& record) {
  // The part of the screen the meter uses, over every snapshot.
  float minX = 1.0f, minY = 1.0f, maxX = 0.0f, maxY = 0.0f;
  for (const HudSnapshot& snapshot : record.huds) {
    for (const DrawnSprite& s : snapshot.sprites) {
      minX = std::min(minX, s.centreX - s.width / 2);
      maxX = std::max(maxX, s.centreX + s.width / 2);
      minY = std::min(minY, s.centreY - s.height / 2);
      maxY = std::max(maxY, s.centreY + s.height / 2);
    }
  }
  if (minX > maxX) {
    minX = minY = 0.0f;
    maxX = maxY = 0.1f;
  }
  const double panel = 260.0;
  // Screen fractions to pixels, keeping a 16:9 screen's proportions.
  const double scale = (panel - 40.0) / std::max((maxX - minX) * 16.0 / 9.0, double{maxY - minY});
  const double width = panel * std::max<std::size_t>(record.huds.size(), 1);
  const double height = panel + 120.0;
  std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + num(width) +
                    "\" height=\"" + num(height) + "\">\n";
  svg += "<rect width=\"100%\" height=\"100%\" fill=\"#1d1d1d\"/>\n";
  for (std::size_t i = 0; i < record.huds.size(); ++i) {
    const HudSnapshot& snapshot = record.huds[i];
    const double left = panel * i;
    svg += "<rect x=\"" + num(left + 6) + "\" y=\"6\" width=\"" + num(panel - 12) + "\" height=\"" +
           num(height - 12) + "\" fill=\"#3a3a3a\" rx=\"6\"/>\n";
    svg +=
        label(left + 16, 28, snapshot.name + " (" + formatTime(snapshot.timeMs) + ")", "#fff", 14);
    if (snapshot.sprites.empty()) {
      svg += label(left + 16, 60, "nothing drawn", "#bbb", 12);
    }
    double textY = panel + 10.0;
    int layer = 1;
    for (const DrawnSprite& s : snapshot.sprites) {
      const double w = s.width * 16.0 / 9.0 * scale;
      const double h = s.height * scale;
      const double x = left + 20.0 + (s.centreX - s.width / 2 - minX) * 16.0 / 9.0 * scale;
      const double y = 40.0 + (s.centreY - s.height / 2 - minY) * scale;
      char colour[32];
      std::snprintf(colour, sizeof colour, "rgb(%d,%d,%d)", s.red, s.green, s.blue);
      // Layers are drawn in order, each see-through so the ones below show.
      svg += "<rect x=\"" + num(x) + "\" y=\"" + num(y) + "\" width=\"" + num(w) + "\" height=\"" +
             num(h) + "\" fill=\"" + colour + "\" fill-opacity=\"" + num(0.45 * s.alpha / 255.0) +
             "\" stroke=\"" + colour + "\" stroke-width=\"2\"/>\n";
      svg += label(x + 3 + 9 * (layer - 1), y + 12, std::to_string(layer), "#ffd700", 11);
      svg += label(left + 16, textY,
                   std::to_string(layer) + " " + s.texture + (s.visible ? "" : " (not loaded)") +
                       "  rgba " + std::to_string(s.red) + "," + std::to_string(s.green) + "," +
                       std::to_string(s.blue) + "," + std::to_string(s.alpha),
                   "#ddd", 10);
      textY += 14.0;
      ++layer;
    }
  }
  svg += "</svg>\n";
  return svg;
}

}  // namespace sim::demo
