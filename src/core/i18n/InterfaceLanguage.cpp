/*
 * Keeps the application's installed catalogue translator in step with the language number in
 * AppState: set() stores the number and calls apply(), which swaps the installed translator for
 * the catalogue's and has QtTranslations follow.
 */
#include "i18n/InterfaceLanguage.h"

#include <QCoreApplication>
#include <QTranslator>

#include "i18n/QtTranslations.h"
#include "system/AppState.h"

namespace qv {

InterfaceLanguage::InterfaceLanguage(AppState& state, const Catalogues& catalogues, QObject* parent)
    : QObject(parent), m_state(state), m_catalogues(catalogues)
{
}

InterfaceLanguage::~InterfaceLanguage()
{
    if (m_installed) QCoreApplication::removeTranslator(m_installed);
}

int InterfaceLanguage::id() const { return m_state.languageId; }

void InterfaceLanguage::set(int id)
{
    // Compared before the store, since id() reads the very field the next line overwrites.
    const bool changes = id != this->id();
    m_state.languageId = static_cast<std::uint8_t>(id);
    apply();
    if (changes) emit changed(id);
}

void InterfaceLanguage::apply()
{
    if (m_installed) QCoreApplication::removeTranslator(m_installed);
    m_installed = m_catalogues.translator(id());
    if (m_installed) QCoreApplication::installTranslator(m_installed);
    QtTranslations::follow(id());
}

}  // namespace qv
