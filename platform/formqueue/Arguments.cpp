/*
 * Sorts the command's words into queue, printer address and settings in one pass from left to
 * right. The first two plain words are held as positional and copied into the result only after
 * the loop, once both are known to be there. The first word that does not fit ends the pass with
 * its reason in strError.
 */
#include "Arguments.h"

const char* const g_pszFormQueueUsage =
    "uso: lumo-formqueue CODA URI-DELLA-STAMPANTE [lumo-options-default=\"PAROLE\"] [[-o] NOME=VALORE ...]";

std::optional<FormQueueArguments> ReadArguments(const std::vector<std::string>& words, std::string& strError)
{
    FormQueueArguments args;
    std::vector<std::string> positional;
    const auto addSetting = [&](const std::string& word) {
        // The empty word fails the first test, so front() is not reached for it. "=x" is refused
        // for its missing name, while "x=" passes with an empty value.
        if (word.find('=') == std::string::npos || word.front() == '=') {
            strError = "impostazione che non è NOME=VALORE: " + word;
            return false;
        }
        args.settings.push_back(word);
        return true;
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (word == "-o") {
            if (i + 1 == words.size()) {
                strError = "-o senza impostazione";
                return std::nullopt;
            }
            // The increment consumes the word after -o, so it is taken as a setting even when it
            // begins with a dash.
            if (!addSetting(words[++i]))
                return std::nullopt;
        } else if (!word.empty() && word.front() == '-') {
            strError = "opzione sconosciuta: " + word;
            return std::nullopt;
        } else if (positional.size() < 2) {
            positional.push_back(word);
        } else if (!addSetting(word)) {
            return std::nullopt;
        }
    }
    // An empty word is not an option and can fill a positional place, so counting the places is
    // not enough.
    if (positional.size() < 2 || positional[0].empty() || positional[1].empty()) {
        strError = "mancano la coda o l'indirizzo della stampante";
        return std::nullopt;
    }
    args.strQueue = positional[0];
    args.strUri = positional[1];
    return args;
}
