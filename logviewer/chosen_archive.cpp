/*
 * Resolves the address afresh on each call, so a setting saved meanwhile counts from the next call
 * on, unless a non-empty session value hides it.
 */
#include "logviewer/chosen_archive.h"

#include "ui/settings_keys.h"
#include "archive/archive_url.h"

namespace vordane {
namespace {

QString& SessionUrl() {
  static QString url;
  return url;
}

}  // namespace

void SetSessionArchiveUrl(const QString& url) { SessionUrl() = url; }

QString ChosenArchiveUrl() {
  if (!SessionUrl().isEmpty()) return SessionUrl();
  const QString stored = ApplicationSettings().value(kArchiveUrlKey).toString();
  return stored.isEmpty() ? DefaultArchiveUrl() : stored;
}

}  // namespace vordane
