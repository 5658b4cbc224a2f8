/*
 * Keeps one table of the fields each search looks in and copies it into a family of searches. Its
 * levels are the search, then the typed text, then the fields that text may occur in. Members and
 * rows are paired by position alone: takeSearchFields compares only sizes, so two swapped rows
 * with equally many texts would pass its checks.
 */
#include "search_fields.h"

#include "search_member.h"

#include "framework/errors.h"

namespace melodrion {

const std::vector<std::vector<std::vector<Field>>>& searchFields()
{
    using F = Field;
    // {{F::Composer}, {F::Title}} asks for two texts with one field each, while the single text of
    // Any Name is tried in four fields.
    static const std::vector<std::vector<std::vector<Field>>> fields = {
        // Find: Identity, Composer, Title, Orchestra, Soloists, Cover, Any Name
        {{F::Identity}},
        {{F::Composer}},
        {{F::Title}},
        {{F::Orchestra}},
        {{F::Soloists}},
        {{F::Cover}},
        {{F::Soloists, F::Orchestra, F::Title, F::Composer}},
        // Seek
        {{F::Composer}, {F::Title}},
        {{F::Title}, {F::Orchestra}},
        {{F::Orchestra}, {F::Soloists}},
        {{F::Title}, {F::Soloists}},
        {{F::Composer}, {F::Orchestra}},
        {{F::Composer}, {F::Soloists}},
        // ID+Lookup
        {{F::Composer}, {F::Identity}},
        {{F::Title}, {F::Identity}},
        {{F::Orchestra}, {F::Identity}},
        {{F::Soloists}, {F::Identity}},
        {{F::Cover}, {F::Identity}},
        // ID+Search
        {{F::Composer}, {F::Title}, {F::Identity}},
        {{F::Composer}, {F::Orchestra}, {F::Identity}},
        {{F::Composer}, {F::Soloists}, {F::Identity}},
        {{F::Composer}, {F::Cover}, {F::Identity}},
    };
    return fields;
}

void takeSearchFields(std::vector<SearchMember>& family)
{
    const auto& fields = searchFields();
    if (family.size() != fields.size())
        throw Failure(Condition::General, "a family of searches that is not the menus' searches");
    for (std::size_t m = 0; m < family.size(); ++m) {
        // Members before the one that throws have already been given their fields.
        if (family[m].inputs.size() != fields[m].size())
            throw Failure(Condition::General, std::string("the search of ") + family[m].menu + " asks for another number of texts");
        for (std::size_t i = 0; i < fields[m].size(); ++i)
            family[m].inputs[i].fields = fields[m][i];
    }
}

} // namespace melodrion
