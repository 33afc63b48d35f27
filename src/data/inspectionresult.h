#pragma once
// The result of an accessory inspection as `revize.VYSLEDEK` holds it. Two
// vocabularies are stored side by side: the history window writes "Vyhovuje",
// "Nevyhovuje", "Opraven", the mass entry "Vyhověl", "Nevyhověl", "Opraven".
// Both name the same three results; every window, paper and list that
// evaluates a stored result reads it through these functions, so that no word
// of either set is compared anywhere else.
#include <QString>
#include <QStringList>
#include <QVariant>

namespace tz {

enum class InspectionResult {
    None,       // nothing stored (null or blank)
    Passed,     // "Vyhovuje" / "Vyhověl"
    Failed,     // "Nevyhovuje" / "Nevyhověl"
    Repaired,   // "Opraven"
    Other       // a text of neither vocabulary
};

// The result a stored value means: blanks around it and the letter case do
// not matter, both vocabularies are read.
InspectionResult inspectionResult(const QVariant &stored);

// The word of the history window for a result ("Vyhovuje", "Nevyhovuje",
// "Opraven"); empty for None and Other.
QString inspectionResultWord(InspectionResult r);
// The same in the mass entry's words ("Vyhověl", "Nevyhověl", "Opraven").
QString massResultWord(InspectionResult r);

// The history window's choices in their order: "Vyhovuje", "Opraven", "Nevyhovuje".
QStringList inspectionResultWords();

// The conclusion word a paper tests: the history window's word of the
// stored result, empty when the value is none of the three results.
QString inspectionResultConclusion(const QVariant &stored);

// The number an accessory inspection's protocol carries: `own` (the
// partner's report or test number) when the inspection has one, else one
// made of the inspection's key, kind letter, accessory number and day
// ("R41/20260610"), so that a protocol of a mass-entered inspection is
// numbered too and prints the same number every time.
QString accessoryProtocolNumber(const QVariant &own, const QVariant &druh, const QVariant &poradi, const QVariant &datum);

} // namespace tz
