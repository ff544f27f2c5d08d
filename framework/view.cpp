#include "view.h"

namespace qfw {

bool View::Create(HWND frame, UINT id) {
    return CreateEx(0, "QorView", "", WS_CHILD | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, 0, 0, frame,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)));
}

} // namespace qfw
