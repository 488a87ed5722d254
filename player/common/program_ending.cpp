#include "player/common/program_ending.h"

namespace player {

namespace {
bool g_endRequested = false;  // GUI thread only
}  // namespace

bool ProgramEndRequested() { return g_endRequested; }

void SetProgramEndRequested(bool requested) { g_endRequested = requested; }

}  // namespace player
