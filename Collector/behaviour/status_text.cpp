// Classification of browser status-bar texts. The texts are the browser's own, in the
// Windows-1252 code page; accented letters are written as escapes so that the bytes do not
// depend on the compiler's character sets (\xE9 e acute, \xE0 a grave, \xF3 o acute,
// \xDC U umlaut, \xED i acute, \xE1 a acute, \xE3 a tilde).
#include <cstring>

#include "behavior_manager.h"

namespace qor {
namespace {

struct LanguageTexts {
    const char* const* exact;      // class 9
    const char* const* loading;    // class 3
    const char* const* connecting; // class 1
};

const char* const kEnExact[] = {"Applet started", "Document: Done", "Done", nullptr};
const char* const kEnLoading[] = {"Opening",      "Downloading",  "Loading",
                                  "Transferring", "Reading file", nullptr};
const char* const kEnConnecting[] = {"Finding", "Connecting", "Web site found",
                                     "Connect:", nullptr};

const char* const kFrExact[] = {"Applet started", "Document: charg\xE9", "Document : charg\xE9",
                                "Termin\xE9", nullptr};
const char* const kFrLoading[] = {"Ouverture",
                                  "D\xE9"
                                  "but de t\xE9l\xE9"
                                  "chargement \xE0 partir de",
                                  "T\xE9l\xE9"
                                  "chargement \xE0 partir de",
                                  "Transfert",
                                  "Lecture du fichier",
                                  nullptr};
const char* const kFrConnecting[] = {"Recherche", "Connexion", "Le site Web a \xE9t\xE9 trouv\xE9",
                                     "Connexion:", nullptr};

const char* const kEsExact[] = {"Applet started", "Documento: Ejecutado", "Listo", nullptr};
const char* const kEsLoading[] = {"Abriendo", "Iniciando descarga", "Transfiriendo",
                                  "Leyendo el archivo", nullptr};
const char* const kEsConnecting[] = {"Buscando", "Conectando", "Sitio Web encontrado",
                                     "Conexi\xF3n:", nullptr};

const char* const kItExact[] = {"Applet started", "Documento: Eseguito", "Operazione completata",
                                nullptr};
const char* const kItLoading[] = {"Apertura pagina",
                                  "Inizio download dal sito",
                                  "Download in corso dal sito",
                                  "Trasferimento",
                                  "Lettura file",
                                  nullptr};
const char* const kItConnecting[] = {"Ricerca", "Connessione", "Sito Web rilevato", "Collegamento",
                                     nullptr};

const char* const kDeExact[] = {"Applet started",
                                "Dokument: \xDC"
                                "bermittelt",
                                "Fertig", nullptr};
const char* const kDeLoading[] = {"Download beginnen von Site", "Download von Site",
                                  "\xDC"
                                  "bertragung",
                                  "Datei wird gelesen", nullptr};
const char* const kDeConnecting[] = {"Suchen", "Verbindung", "Website gefunden",
                                     "Verbinden:", nullptr};

const char* const kPtExact[] = {"Applet started", "Documento: pronto",
                                "Conclu\xED"
                                "do",
                                nullptr};
const char* const kPtLoading[] = {"Abrindo p\xE1gina",
                                  "Iniciar o download do site",
                                  "Fazendo download do site",
                                  "Transferindo",
                                  "Lendo arquivo",
                                  nullptr};
const char* const kPtConnecting[] = {"Localizando", "Conectando-se", "Site da Web encontrado",
                                     "Conex\xE3o:", nullptr};

const LanguageTexts kStatusTexts[6] = {
    {kEnExact, kEnLoading, kEnConnecting}, {kFrExact, kFrLoading, kFrConnecting},
    {kEsExact, kEsLoading, kEsConnecting}, {kItExact, kItLoading, kItConnecting},
    {kDeExact, kDeLoading, kDeConnecting}, {kPtExact, kPtLoading, kPtConnecting},
};

const char* const kActivityEn[] = {
    "Finding",           "Connecting", "Opening",      "Connect:",     "Web site found",
    "Start downloading", "Loading",    "Transferring", "Reading file", nullptr};
const char* const kActivityFr[] = {"Recherche",
                                   "Connexion",
                                   "Connexion:",
                                   "Le site Web a \xE9t\xE9 trouv\xE9",
                                   "D\xE9"
                                   "but de t\xE9l\xE9"
                                   "chargement \xE0 partir de",
                                   "T\xE9l\xE9"
                                   "chargement \xE0 partir de",
                                   "Transfert",
                                   "Ouverture de la page",
                                   "Lecture du fichier",
                                   nullptr};
const char* const kActivityEs[] = {"Buscando",
                                   "Conectando",
                                   "Conexi\xF3n:",
                                   "Sitio Web encontrado",
                                   "Iniciando descarga",
                                   "Transfiriendo",
                                   "Abriendo p\xE1gina",
                                   "Leyendo el archivo",
                                   nullptr};
const char* const kActivityIt[] = {"Ricerca",
                                   "Connessione",
                                   "Collegamento",
                                   "Sito Web rilevato",
                                   "Inizio download dal sito",
                                   "Download in corso dal sito",
                                   "Trasferimento",
                                   "Apertura pagina",
                                   "Lettura file",
                                   nullptr};
const char* const kActivityDe[] = {"Suchen",
                                   "Verbindung",
                                   "Verbinden:",
                                   "Website gefunden",
                                   "Download beginnen von Site",
                                   "Download von Site",
                                   "\xDC"
                                   "bertragung",
                                   "Datei wird gelesen",
                                   nullptr};
const char* const kActivityPt[] = {"Localizando",
                                   "Conectando-se",
                                   "Conex\xE3o:",
                                   "Site da Web encontrado",
                                   "Iniciar o download do site",
                                   "Fazendo download do site",
                                   "Transferindo",
                                   "Abrindo p\xE1gina",
                                   "Lendo arquivo",
                                   nullptr};
const char* const* const kActivityTexts[6] = {kActivityEn, kActivityFr, kActivityEs,
                                              kActivityIt, kActivityDe, kActivityPt};

bool AnyExact(const char* text, const char* const* list) {
    for (; *list != nullptr; ++list)
        if (std::strcmp(text, *list) == 0)
            return true;
    return false;
}

bool AnyContained(const char* text, const char* const* list) {
    for (; *list != nullptr; ++list)
        if (std::strstr(text, *list) != nullptr)
            return true;
    return false;
}

bool BeginsWithTitle(const char* text) {
    static const char prefix[] = "title:";
    for (size_t k = 0; k + 1 < sizeof prefix; ++k) {
        char c = text[k];
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
        if (c != prefix[k])
            return false;
    }
    return true;
}

} // namespace

int CBehaviorManager::ClassifyStatusText(const char* text, int language, const char* url) {
    if (text == nullptr)
        text = "";
    if (url == nullptr)
        url = "";
    if (BeginsWithTitle(text))
        return STATUS_TITLE;
    if (language < 1 || language > 6)
        return STATUS_NO_LANGUAGE;
    const LanguageTexts& texts = kStatusTexts[language - 1];
    if (AnyExact(text, texts.exact))
        return STATUS_DONE;
    if (AnyContained(text, texts.loading))
        return STATUS_LOADING;
    if (language == LANGUAGE_EN && std::strstr(text, "Start downloading") != nullptr)
        return url[0] == '\0' || std::strstr(text, url) != nullptr ? STATUS_LOADING : STATUS_OTHER;
    if (AnyContained(text, texts.connecting))
        return STATUS_CONNECTING;
    if (language == LANGUAGE_EN && std::strstr(text, "Application Error") != nullptr)
        return STATUS_APP_ERROR;
    return STATUS_OTHER;
}

int CBehaviorManager::ClassifyActivityText(const char* text) {
    if (text == nullptr || text[0] == '\0')
        return 0;
    for (int language = 0; language < 6; ++language)
        if (AnyContained(text, kActivityTexts[language]))
            return language + 1;
    return 0;
}

} // namespace qor
