/*
 * Keeps the status note and announces only real changes, storing it before the signal.
 */
#include "codesource.h"

namespace Platform::Devices {

CodeSource::~CodeSource() = default;

void CodeSource::setStatusNote(const QString &note)
{
    if (note == m_statusNote)
        return;
    m_statusNote = note;
    emit statusChanged(note);
}

} // namespace Platform::Devices
