/*
 * Looks content up by exact name, returning a pointer into ContentFiles().
 */
#include "show/content/content.h"

namespace ansicomic {

const ContentFile* FindContent(std::string_view name) {
  for (const ContentFile& file : ContentFiles())
    if (file.name == name) return &file;
  return nullptr;
}

}  // namespace ansicomic
