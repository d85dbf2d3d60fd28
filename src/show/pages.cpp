#include "show/pages.h"

namespace ansicomic {

DacPalette SavedPalette{};

// The generated table pairs every page with lines whose count the compiler has checked.
void FillPages() {
  for (const PageTableEntry& entry : PageTable())
    for (std::size_t i = 0; i < entry.slots.size(); ++i)
      entry.slots[i] = ShortString(entry.file->lines[i]);
}

const ScreenPage* FindScreenPage(std::string_view name) {
  for (const PageTableEntry& entry : PageTable())
    if (entry.screen_page != nullptr && entry.file->name == name) return entry.screen_page;
  return nullptr;
}

const StoryPicture* FindStoryPicture(std::string_view name) {
  for (const PageTableEntry& entry : PageTable())
    if (entry.story_picture != nullptr && entry.file->name == name) return entry.story_picture;
  return nullptr;
}

}  // namespace ansicomic
