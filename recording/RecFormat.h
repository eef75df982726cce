// The recording format (docs/recording.md): a folder with session.json (the session's calls and
// totals), frames.jsonl (one line per frame: every entry the viewer called, its arguments and
// answer; and one line per session call as it happened) and PNG files the lines name. This file
// turns those records (RecRecords.h) into text and back; nothing here touches a file.
#pragma once

#include <string>
#include <string_view>

#include "recording/RecLayout.h"
#include "recording/RecNaming.h"
#include "recording/RecRecords.h"

namespace rec {

// Text of a record: a frame's or a call's line ends in '\n'.
std::string FrameToJsonLine(const FrameRecord& frame);
std::string CallToJsonLine(const CallEvent& call);
std::string SessionToJson(const SessionRecord& session);

// What one line of frames.jsonl holds.
enum class ELineKind { Frame, Call };

// Parses a line (without its '\n'); false with the reason for anything that is not a valid
// record of this version. Names of files are checked to stay inside the folder.
bool ParseLine(std::string_view line, ELineKind* kind, FrameRecord* frame, CallEvent* call,
               std::string* err);
bool ParseSession(std::string_view text, SessionRecord* out, std::string* err);

}  // namespace rec
