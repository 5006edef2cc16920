#pragma once
// What the about window and the application object say about the program.
// VOX_VERSION comes from the build (the project's version).

#include <QString>

namespace AboutSettings {

inline const QString kShortVersion = QStringLiteral(VOX_VERSION);
inline const QString kProductPage = QStringLiteral("https://voxtrope.example.org/");
inline const QString kWebSite = QStringLiteral("www.voxtrope.example.org");
inline const QString kEmail = QStringLiteral("support@voxtrope.example.org");
// Each credit stays left of the logo that stands beside them (from x = 129).
inline const QString kCredit1 = QStringLiteral("The Voxtrope");
inline const QString kCredit2 = QStringLiteral("developers");
inline const QString kLegalNotice = QStringLiteral("\u00A9 The Voxtrope developers. All rights reserved.");

}  // namespace AboutSettings
