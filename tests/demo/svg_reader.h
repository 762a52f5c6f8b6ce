// Reads an SVG picture with expat, for tests: whether it is well-formed
// XML, its elements with their attributes, and the boxes its texts take.
#pragma once

#include <expat.h>

#include <map>
#include <string>
#include <vector>

namespace bm::testing {

// The text holds the characters directly inside the element, joined together; those of a child
// element go to the child.
struct SvgElement {
  std::string name;
  std::map<std::string, std::string> attributes;
  std::string text;
  // A missing attribute reads as an empty string. The box functions below pass that to std::stod,
  // which throws std::invalid_argument, so a text or rect without its numbers fails loudly.
  std::string attribute(const std::string& key) const {
    const auto found = attributes.find(key);
    return found == attributes.end() ? std::string() : found->second;
  }
  // The spaces put round both sides make this a match of whole words: "low core" has the class
  // "low" but not "lo".
  bool hasClass(const std::string& cls) const {
    const std::string all = " " + attribute("class") + " ";
    return all.find(" " + cls + " ") != std::string::npos;
  }
};

struct SvgBox {
  double x = 0.0;
  double y = 0.0;
  double w = 0.0;
  double h = 0.0;
  // The comparisons are strict, so boxes that merely touch do not overlap: with x 0 and width 10
  // against x 10, the test 10 < 0 + 10 is false.
  bool overlaps(const SvgBox& o) const {
    return x < o.x + o.w && o.x < x + w && y < o.y + o.h && o.y < y + h;
  }
};

struct SvgPicture {
  bool wellFormed = false;
  std::string error;
  std::vector<SvgElement> elements;  // in document order

  // The pointers lead into this picture's elements, so they hold only while the picture lives and
  // its list is unchanged. An empty class matches every element of that name.
  std::vector<const SvgElement*> all(const std::string& name, const std::string& cls = "") const {
    std::vector<const SvgElement*> found;
    for (const SvgElement& e : elements) {
      if (e.name == name && (cls.empty() || e.hasClass(cls))) {
        found.push_back(&e);
      }
    }
    return found;
  }
};

// A text's box: 0.6 em a character, 1.2 em high, from its baseline.
inline SvgBox textBox(const SvgElement& text) {
  // SVG's y grows downwards and a text's y is its baseline, so the top lies one font size above
  // it. "abcd" in size 10 at (5, 20) gives a box at (5, 10), 24 wide and 12 high. The length is
  // counted in bytes, so a character outside ASCII widens the box by more than one place.
  const double size = std::stod(text.attribute("font-size"));
  return {std::stod(text.attribute("x")), std::stod(text.attribute("y")) - size,
          0.6 * size * static_cast<double>(text.text.size()), 1.2 * size};
}

inline SvgBox rectBox(const SvgElement& rect) {
  return {std::stod(rect.attribute("x")), std::stod(rect.attribute("y")),
          std::stod(rect.attribute("width")), std::stod(rect.attribute("height"))};
}

inline SvgPicture readSvg(const std::string& content) {
  struct State {
    SvgPicture picture;
    // Indexes of the elements not yet closed, innermost last. Pointers would not do, because the
    // element list moves its contents as it grows.
    std::vector<std::size_t> open;
  } state;
  XML_Parser parser = XML_ParserCreate("UTF-8");
  XML_SetUserData(parser, &state);
  XML_SetElementHandler(
      parser,
      [](void* data, const XML_Char* name, const XML_Char** attributes) {
        auto& s = *static_cast<State*>(data);
        SvgElement element;
        element.name = name;
        // Expat hands over names and values in turn, ended by a null pointer, hence the steps of
        // two.
        for (int i = 0; attributes[i] != nullptr; i += 2) {
          element.attributes[attributes[i]] = attributes[i + 1];
        }
        s.open.push_back(s.picture.elements.size());
        s.picture.elements.push_back(std::move(element));
      },
      [](void* data, const XML_Char*) { static_cast<State*>(data)->open.pop_back(); });
  XML_SetCharacterDataHandler(parser, [](void* data, const XML_Char* text, int length) {
    auto& s = *static_cast<State*>(data);
    if (!s.open.empty()) {
      // Expat may deliver one run of text in several pieces, so each is appended to the innermost
      // open element.
      s.picture.elements[s.open.back()].text.append(text, static_cast<std::size_t>(length));
    }
  });
  // The final 1 tells expat that this is the whole document, so an element left open counts as an
  // error too.
  state.picture.wellFormed =
      XML_Parse(parser, content.data(), static_cast<int>(content.size()), 1) == XML_STATUS_OK;
  if (!state.picture.wellFormed) {
    // The error and its line are kept in the parser, so they are read before it is freed.
    state.picture.error = std::string(XML_ErrorString(XML_GetErrorCode(parser))) + " at line " +
                          std::to_string(XML_GetCurrentLineNumber(parser));
  }
  XML_ParserFree(parser);
  return state.picture;
}

// Pairs of texts whose boxes overlap, as "a / b".
inline std::vector<std::string> overlappingTexts(const SvgPicture& picture) {
  std::vector<const SvgElement*> texts = picture.all("text");
  std::vector<std::string> pairs;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Starting at i + 1 compares each pair once and never a text with itself.
    for (std::size_t j = i + 1; j < texts.size(); ++j) {
      if (textBox(*texts[i]).overlaps(textBox(*texts[j]))) {
        pairs.push_back(texts[i]->text + " / " + texts[j]->text);
      }
    }
  }
  return pairs;
}

}  // namespace bm::testing
