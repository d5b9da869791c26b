#pragma once

#include "i18n/InterfaceLanguage.h"
#include "i18n/LanguageSetting.h"
#include "i18n/MessageCatalog.h"
#include "i18n/TextCatalog.h"
#include "system/AppState.h"
#include "system/Platform.h"
#include "system/Settings.h"

namespace qv {

// What every part of the program shares: the program-wide state, the settings,
// the outside world, the two catalogues and the interface language. One instance lives for the
// whole run.
class Program {
public:
    Program(const Platform& platform, const Settings& settings)
        : platform(platform),
          settings(settings),
          languageSetting(platform.folders),
          texts(state, platform.dialogs, this->settings),
          messages(state, platform.dialogs, this->settings, {}),
          language(state)
    {
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QString TextFor(const QString& key) const { return texts.TextFor(key); }
    void ShowCatalogMessage(const QString& key) const { messages.ShowCatalogMessage(key); }
    // The key's message with a paragraph of its own under it, in the three languages.
    void ShowCatalogMessage(const QString& key, const std::array<QString, 3>& extra) const
    {
        messages.ShowCatalogMessage(key, extra);
    }

    AppState state;
    Platform platform;
    Settings settings;
    LanguageSetting languageSetting;
    TextCatalog texts;
    MessageCatalog messages;
    // The current language with its change signal; it keeps `state.languageId`.
    InterfaceLanguage language;
};

}  // namespace qv
