// Whether the program's end has been asked for from outside (a signal, the
// desktop session's end). From then on nobody is there to answer: every
// question takes the answer that leaves what is stored as it was.
#pragma once

namespace player {

bool ProgramEndRequested();
// Set once by the program's end; a test clears it again.
void SetProgramEndRequested(bool requested);

}  // namespace player
