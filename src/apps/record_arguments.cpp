// ansicomic-record's table of options, and its one rule across them: with no file asked for, the
// asciicast goes to standard output.
#include "apps/record_arguments.h"

namespace ansicomic {

// Binds each option to a field of `arguments`, lets ReadCommandLine work through argv, then
// settles the default output once the whole line is known. The verdict goes back to the caller
// unchanged.
CommandLineVerdict ReadRecordCommandLine(int argc, const char* const* argv,
                                         RecordArguments& arguments) {
  const ProgramInfo program{"ansicomic-record",
                            "Records the comic story at once, under a virtual clock. With no file "
                            "asked for,\nthe asciicast goes to standard output."};
  // The defaults named in the help texts (1500 ms, 4:3) are not set here: those fields are
  // optionals that start empty, so a change to the wording alone changes no behaviour.
  const CommandLineOption options[] = {
      {"--out", Text("FILE", "a file name or -", arguments.out),
       "write the asciicast to FILE; - is standard output"},
      {"--png", Text("DIR", "a folder name", arguments.png_folder),
       "write PNG pictures into DIR, made if missing"},
      {"--gif", Text("FILE", "a file name", arguments.gif), "write an animated GIF to FILE"},
      {"--video", Text("FILE", "a file name", arguments.video), "write an MP4 video to FILE"},
      {"--captions", Text("FILE", "a file name", arguments.captions),
       "write the story's captions to FILE as WebVTT"},
      {"--key-delay",
       Number("MS", "a number of milliseconds", 0, 60 * 1000, arguments.key_delay_ms),
       "the wait before each key press (default 1500)"},
      {"--scene", Number("N", "a scene number", 1, 99, arguments.scene),
       "keep only scene N, timed from its start"},
      {"--aspect",
       OneOf<PictureAspect>({{"4:3", PictureAspect::k4By3}, {"raw", PictureAspect::kRaw}},
                            arguments.aspect),
       "the PNGs and the GIF at 4:3 (800x600, the default) or raw (720x400)"},
      {"--gif-once", Flag(arguments.gif_once), "a GIF that plays once instead of looping"},
  };
  CommandLineVerdict verdict = ReadCommandLine(program, options, argc, argv);
  // Only the five outputs count: `--scene 3` alone still sets `out` to "-", while `--gif a.gif`
  // alone leaves it empty. A new output option must join this test, or asking for it alone would
  // also select standard output.
  if (verdict.run && !arguments.out && !arguments.png_folder && !arguments.gif &&
      !arguments.video && !arguments.captions)
    arguments.out = "-";
  return verdict;
}

}  // namespace ansicomic
