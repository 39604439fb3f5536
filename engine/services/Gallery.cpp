/*
 * Derives a photo's format and name from the requested type and the local time, and supplies the
 * defaults of a gallery that only writes: no photos listed, none deleted.
 */
#include "engine/services/Gallery.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace engine
{

ImageFormat photoFormat(const std::string& fileType)
{
    std::string lower = fileType;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower == "png" ? ImageFormat::Png : ImageFormat::Jpeg;
}

std::vector<std::filesystem::path> Gallery::photos(const std::string&) const
{
    return {};
}

bool Gallery::remove(const std::string&, const std::filesystem::path&)
{
    return false;
}

std::string photoFileName(const std::string& fileName, const std::tm& localTime, const std::string& fileType)
{
    // Hours 0 and 12 both become 12, and 15 becomes 3. With fileName "Velkinor", 15:04:05 on 7
    // March 2025 gives "Velkinor_03-04-05_07-03-25.jpg".
    const int hour = localTime.tm_hour % 12 == 0 ? 12 : localTime.tm_hour % 12;
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%02d-%02d-%02d_%02d-%02d-%02d", hour, localTime.tm_min,
                  localTime.tm_sec, localTime.tm_mday, localTime.tm_mon + 1,
                  (localTime.tm_year + 1900) % 100);
    return fileName + "_" + stamp + (photoFormat(fileType) == ImageFormat::Png ? ".png" : ".jpg");
}

} // namespace engine
