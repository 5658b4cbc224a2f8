#pragma once

#include <exception>

namespace melodrion {

// The multi window's searches and exports never stop on a failure: a step that fails is skipped,
// nothing is told, and the run goes on with its next step. So an entry that cannot be read matches
// nothing, a result file that cannot be made is left out, a drawing area that cannot be cleared
// stays as it is. A step that tells its own failure (a page that could not be printed or saved)
// catches it before this does.
template <class Step> void skipIfItFails(Step&& step)
{
    try {
        step();
    } catch (const std::exception&) {
    }
}

} // namespace melodrion
