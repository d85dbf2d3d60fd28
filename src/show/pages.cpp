#include "show/pages.h"

#include <cassert>
#include <span>

#include "show/content/content.h"

namespace ansicomic {

ScreenPage LogoPage;
ScreenPage TitleCard1;
ScreenPage TitleCard2;
ScreenPage TitleCard3;
ScreenPage TitleCard4;
StoryPicture OpeningPicture;
StoryPicture NotesPicture;
ScreenPage FinalPage;
StoryLineTable StoryLines;
DacPalette SavedPalette{};

namespace {

struct NamedScreenPage {
  std::string_view name;
  ScreenPage* page;
};
struct NamedStoryPicture {
  std::string_view name;
  StoryPicture* picture;
};

constexpr NamedScreenPage kScreenPages[] = {
    {"logo-page", &LogoPage},      {"title-card-1", &TitleCard1}, {"title-card-2", &TitleCard2},
    {"title-card-3", &TitleCard3}, {"title-card-4", &TitleCard4}, {"final-page", &FinalPage},
};
constexpr NamedStoryPicture kStoryPictures[] = {
    {"opening-picture", &OpeningPicture},
    {"notes-picture", &NotesPicture},
};

// Copies the embedded lines into `slots`; the build has checked that the counts match.
void Fill(std::string_view name, std::span<ShortString> slots) {
  const ContentFile* file = FindContent(name);
  assert(file != nullptr && file->lines.size() >= slots.size());
  for (std::size_t i = 0; i < slots.size(); ++i) slots[i] = ShortString(file->lines[i]);
}

}  // namespace

void FillPages() {
  for (const auto& [name, page] : kScreenPages) Fill(name, *page);
  for (const auto& [name, picture] : kStoryPictures) Fill(name, *picture);
  Fill("story-lines", StoryLines);
}

const ScreenPage* FindScreenPage(std::string_view name) {
  for (const auto& entry : kScreenPages)
    if (entry.name == name) return entry.page;
  return nullptr;
}

const StoryPicture* FindStoryPicture(std::string_view name) {
  for (const auto& entry : kStoryPictures)
    if (entry.name == name) return entry.picture;
  return nullptr;
}

}  // namespace ansicomic
