/*
 * Models texture dictionary loading and logs what the script draws. Requests collect frame numbers
 * per dictionary, and the size of that set decides both the loaded query and whether a drawn
 * sprite is marked visible.
 */
#include "sim/hud.h"

#include "sim/natives.h"

namespace sim {

// With loadFrames at 3, requests in frames 10, 10 and 11 leave two entries and the answer is
// false; one more in frame 12 makes it true. A dictionary never requested is not loaded, even if
// loadFrames is 0.
bool HudState::loaded(std::string_view dictionary) const {
  auto it = requestFrames.find(dictionary);
  return it != requestFrames.end() && static_cast<int>(it->second.size()) >= loadFrames;
}

std::vector<DrawnSprite> HudState::drawnIn(uint64_t frame) const {
  std::vector<DrawnSprite> drawn;
  for (const DrawnSprite& sprite : sprites) {
    if (sprite.frame == frame) {
      drawn.push_back(sprite);
    }
  }
  return drawn;
}

void registerHudNatives(NativeTable& natives, World& world) {
  natives.add(native::HAS_STREAMED_TEXTURE_DICT_LOADED,
              [&world](const NativeArgs& args, NativeResult& result) {
                const char* dictionary = args.text(0);
                result.setBool(dictionary != nullptr && world.hud.loaded(dictionary));
              });

  // A dictionary loads after requests in loadFrames different frames.
  natives.add(native::REQUEST_STREAMED_TEXTURE_DICT,
              [&world](const NativeArgs& args, NativeResult&) {
                if (const char* dictionary = args.text(0)) {
                  // The map's transparent comparison accepts a string_view, so a std::string key
                  // is built only for the first request of a dictionary.
                  auto it = world.hud.requestFrames.find(std::string_view(dictionary));
                  if (it == world.hud.requestFrames.end()) {
                    it = world.hud.requestFrames.emplace(dictionary, std::set<uint64_t>{}).first;
                  }
                  // A set ignores repeats, so several requests in one frame count once.
                  it->second.insert(world.frame);
                }
              });

  natives.add(native::DRAW_SPRITE, [&world](const NativeArgs& args, NativeResult&) {
    ++world.hud.drawCount;
    if (!world.hud.recordDraws) {
      return;
    }
    DrawnSprite sprite;
    // Null text becomes an empty string, because a std::string must not be built from a null
    // pointer.
    sprite.dictionary = args.text(0) == nullptr ? "" : args.text(0);
    sprite.texture = args.text(1) == nullptr ? "" : args.text(1);
    sprite.centreX = args.f32(2);
    sprite.centreY = args.f32(3);
    sprite.width = args.f32(4);
    sprite.height = args.f32(5);
    sprite.heading = args.f32(6);
    sprite.red = args.i32(7);
    sprite.green = args.i32(8);
    sprite.blue = args.i32(9);
    sprite.alpha = args.i32(10);
    sprite.lastArgument = args.i32(11);
    sprite.frame = world.frame;
    // Decided at the moment of drawing: a dictionary that loads later does not make earlier
    // sprites visible.
    sprite.visible = world.hud.loaded(sprite.dictionary);
    world.hud.sprites.push_back(std::move(sprite));
  });

  natives.add(native::_SHOW_HORSE_CORES, [&world](const NativeArgs& args, NativeResult&) {
    if (world.hud.recordDraws) {
      world.hud.coreDisplay.emplace_back(world.frame, args.flag(0));
    }
  });
}

}  // namespace sim
