#include "script/player/VQActionInterval.h"

VQActionInterval::~VQActionInterval() { SetFrameClock(nullptr); }

void VQActionInterval::SetFrameClock(VQFrameClock* clock) {
    if (clock) clock->AddRef();
    if (m_frameClock) m_frameClock->Release();
    m_frameClock = clock;
}
