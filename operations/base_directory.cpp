/*
 * Turns the folder codes sent by pages into rules for finding the folder. from_json() accepts a
 * number and casts it to the enumeration; folder_rule() then gives the known folder to start from
 * and the subfolders to add.
 */
#include "operations/base_directory.h"

namespace quillmar {

FolderRule folder_rule(BaseDirectory code) {
  using platform::KnownFolder;
  switch (code) {
    case BaseDirectory::Audio:
      return {KnownFolder::Audio};
    case BaseDirectory::Cache:
      return {KnownFolder::Cache};
    case BaseDirectory::Config:
      return {KnownFolder::Config};
    case BaseDirectory::Data:
      return {KnownFolder::Data};
    case BaseDirectory::LocalData:
      return {KnownFolder::LocalData};
    case BaseDirectory::Document:
      return {KnownFolder::Documents};
    case BaseDirectory::Download:
      return {KnownFolder::Downloads};
    case BaseDirectory::Picture:
      return {KnownFolder::Pictures};
    case BaseDirectory::Public:
      return {KnownFolder::Public};
    case BaseDirectory::Video:
      return {KnownFolder::Videos};
    case BaseDirectory::Resource:
      return {KnownFolder::Resources};
    case BaseDirectory::Temp:
      return {KnownFolder::Temp};
    case BaseDirectory::AppConfig:
      // The second field asks for the application's own folder below the known folder that the
      // plain Config code gives.
      return {KnownFolder::Config, true};
    case BaseDirectory::AppData:
      return {KnownFolder::Data, true};
    case BaseDirectory::AppLocalData:
      return {KnownFolder::LocalData, true};
    case BaseDirectory::AppCache:
      return {KnownFolder::Cache, true};
    case BaseDirectory::AppLog:
      // Starts from the same folder as AppLocalData; the third field adds "logs" below it.
      return {KnownFolder::LocalData, true, true};
    case BaseDirectory::Desktop:
      return {KnownFolder::Desktop};
    case BaseDirectory::Executable:
      return {KnownFolder::Executables};
    case BaseDirectory::Font:
      return {KnownFolder::Fonts};
    case BaseDirectory::Home:
      return {KnownFolder::Home};
    case BaseDirectory::Runtime:
      return {KnownFolder::Runtime};
    case BaseDirectory::Template:
      return {KnownFolder::Templates};
  }
  // Reached only by a value that is no enumerator. The switch has no default label, so compilers
  // can warn when a new code lacks a case.
  return {KnownFolder::Home};
}

Result<BaseDirectory> ArgType<BaseDirectory>::from_json(const Json& value) {
  if (!value.is_number_integer()) return invalid_type(value, expected);
  // Each number is read in the type it is stored in, so no conversion alters it before the test.
  // The upper bound must follow the enumeration, whose last code, Template, is 23.
  const bool in_range = value.is_number_unsigned()
                            ? value.get<uint64_t>() >= 1 && value.get<uint64_t>() <= 23
                            : value.get<int64_t>() >= 1 && value.get<int64_t>() <= 23;
  if (!in_range) return invalid_value(value, expected);
  return static_cast<BaseDirectory>(value.get<int64_t>());
}

}  // namespace quillmar
