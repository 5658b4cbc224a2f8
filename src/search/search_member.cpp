/*
 * Asks for a search's texts box by box and pairs each with the byte ranges of its fields, as
 * entryMatches needs them.
 */
#include "search_member.h"

#include "framework/application.h"

namespace melodrion {

std::optional<std::vector<Probe>> askSearchTexts(Application& app, const SearchMember& member)
{
    std::vector<Probe> probes;
    bool allTyped = true;
    for (const auto& in : member.inputs) {
        Probe p{app.platform().askText(in.prompt, in.title), {}};
        // An input without fields yields a probe without any, and entryMatches then rejects every
        // entry.
        for (Field f : in.fields)
            p.fields.push_back(kFieldLayout[static_cast<std::size_t>(f)]);
        allTyped = allTyped && !p.text.empty();
        probes.push_back(std::move(p));
    }
    if (!allTyped) {
        if (member.refusal)
            message(app, member.refusal, MsgIcon::Warning);
        return std::nullopt;
    }
    return probes;
}

} // namespace melodrion
