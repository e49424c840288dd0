#pragma once
// The names under which a take-away executable carries its parts, appended to the
// launcher program (see platform/resources/VQAppendedResources.h), and the argument that
// puts the Projector into take-away mode.

namespace VQTakeAwayResources {

constexpr char kType[] = "_";
// The take-away record (its .vqce form).
constexpr char kRecordName[] = "___";
// The packed Projector program.
constexpr char kProgramName[] = "_";
// The Projector's take-away argument; it must be an argument of its own, exactly this.
constexpr char kTakeAwayArgument[] = "execute:stub";

}  // namespace VQTakeAwayResources
