/*
 * Turns an event's kind into the one matching sink call; a break passes no code along.
 */
#include "platform/shared/input_event.h"

namespace ansicomic {

void Deliver(InputEvent event, InputSink& sink) {
  switch (event.kind) {
    case InputEvent::Kind::kKey: sink.PushKey(event.code); return;
    case InputEvent::Kind::kExtendedKey: sink.PushExtendedKey(event.code); return;
    case InputEvent::Kind::kBreak: sink.RequestBreak(); return;
  }
}

}  // namespace ansicomic
