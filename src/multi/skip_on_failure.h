#pragma once

#include <exception>

namespace melodrion {

// The multi window's searches and exports go on past a step that fails where the failure is not
// theirs to tell: the step is skipped, nothing is told, and the run goes on with its next step. So a
// result file that cannot be made is left out, a drawing area that cannot be cleared stays as it is.
// A step that tells its own failure (a page that could not be printed or saved) catches it before
// this does, and a read of the record file that fails is never skipped: it stops the search or the
// export, told with the file and the reason.
template <class Step> void skipIfItFails(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace melodrion
