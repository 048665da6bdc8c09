#pragma once
// The maker's web site and support address, kept here and nowhere else. The maker owns no domain yet, so
// both sit under the reserved example domain. Plain macros, because the Windows resource script includes
// this header too (its legal-notice field shows the site's host).

#define ORDELIN_SITE_HOST "ordelin.example.com"
#define ORDELIN_SITE_URL "https://" ORDELIN_SITE_HOST "/"
#define ORDELIN_SUPPORT_EMAIL "support@" ORDELIN_SITE_HOST
// Reverse-DNS name of the site's host: names the desktop file, the metainfo and the installed icons.
#define ORDELIN_DESKTOP_ID "com.example.ordelin"

#ifndef RC_INVOKED
inline constexpr const char* kMakerSiteHost = ORDELIN_SITE_HOST;
inline constexpr const char* kMakerSiteUrl = ORDELIN_SITE_URL;
inline constexpr const char* kSupportEmail = ORDELIN_SUPPORT_EMAIL;
inline constexpr const char* kDesktopId = ORDELIN_DESKTOP_ID;
#endif
