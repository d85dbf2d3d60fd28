/*
 * Keeps the cue list last given and formats it at the end.
 */
#include "record/captions_sink.h"

#include "files/output_files.h"
#include "record/webvtt.h"

namespace ansicomic {

void CaptionsSink::End(PlatformTime /*at*/) { file_.Write(WebVtt(cues_)); }

}  // namespace ansicomic
