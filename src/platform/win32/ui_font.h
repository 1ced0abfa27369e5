#pragma once
#include "platform/win32/unique_handle.h"

namespace vantrel::win32 {

// The interface font at the given DPI: a face with Chinese glyphs when the system has one,
// so the text does not depend on font linking.
UniqueFont CreateUiFont(int dpi);

}  // namespace vantrel::win32
