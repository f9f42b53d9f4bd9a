#pragma once
// The eleven CP437 lines of a business letter the benchmarks type and show.
constexpr int kSampleLetterLines = 11;
inline const char* const kSampleLetter[kSampleLetterLines] = {
    "Sehr geehrte Damen und Herren,",
    "",
    "wir bedanken uns f\x81r Ihre Anfrage vom 12. M\x84rz und senden Ihnen",
    "anbei unser Angebot \x81"
    "ber die Lieferung von 250 St\x81"
    "ck",
    "Aktenordnern in den Farben blau, gr\x81n und grau.",
    "",
    "Die Preise verstehen sich zuz\x81glich der gesetzlichen",
    "Mehrwertsteuer. Bei Abnahme der gesamten Menge gew\x84hren wir",
    "einen Rabatt von 3 %.",
    "",
    "Mit freundlichen Gr\x81\xE1"
    "en",
};
