#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace melodrion {

class FrmIstoriki;

// Print Collection: asks whether to print in colour, then prints a range six entries to a page.
void printCollection(FrmIstoriki& w);
// The black variant of Print Collection, from the range questions to the completion message.
void PrintCollectionRange(FrmIstoriki& w);
// Print for Filing: a range three framed entries to a page.
void printForFiling(FrmIstoriki& w);

// A typed answer read as a number, as the go-to and Paste prompts read it (readTypedNumber), with
// its fraction kept. nullopt for anything else.
std::optional<double> typedNumber(std::string_view text);
// A typed number written as the program writes numbers: the sign position, then the digits
// (7 and 7.0 both give " 7"; 7.5 gives " 7.5").
std::string typedNumberText(double n);

} // namespace melodrion
