#pragma once
// Start menu folders of the machine, as Windows paths ending in a backslash.

#include <string>
#include <string_view>

namespace platform {

// windows_folder ends in a backslash ("C:\WINDOWS\").
std::string user_programs_folder(std::string_view windows_folder); // ...\Start Menu\Programs\.
std::string user_startup_folder(std::string_view windows_folder);  // ...\Start Menu\Programs\StartUp\.
std::string all_users_programs_folder();                           // C:\WINDOWS\All Users\Start Menu\Programs\.
std::string all_users_startup_folder();                            // ...\Programs\Startup\.

} // namespace platform
