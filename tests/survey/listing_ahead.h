#pragma once
// Test helpers for the walk's listing on worker threads: a fixed look-ahead
// for the life of a scope, and a scope in which the calling thread (and the
// threads it starts) cannot pass over file permissions, so that a folder
// without read or search permission is unreadable even to root.

#include "survey/listing_prefetcher.h"

#include <linux/capability.h>
#include <optional>
#include <sys/syscall.h>
#include <unistd.h>

namespace survey_tests {

class ScopedListingAhead {
public:
    explicit ScopedListingAhead(survey::ListingAhead ahead) { survey::set_listing_ahead(ahead); }
    ~ScopedListingAhead() { survey::set_listing_ahead(std::nullopt); }
    ScopedListingAhead(ScopedListingAhead const&) = delete;
    ScopedListingAhead& operator=(ScopedListingAhead const&) = delete;
};

// Capabilities belong to a thread; new threads take their creator's.
class WithoutPermissionOverride {
public:
    WithoutPermissionOverride()
    {
        if (syscall(SYS_capget, &m_header, m_saved) != 0)
            return;
        __user_cap_data_struct lowered[2] = { m_saved[0], m_saved[1] };
        lowered[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        m_lowered = syscall(SYS_capset, &m_header, lowered) == 0;
    }
    ~WithoutPermissionOverride()
    {
        if (m_lowered)
            (void)syscall(SYS_capset, &m_header, m_saved);
    }
    WithoutPermissionOverride(WithoutPermissionOverride const&) = delete;
    WithoutPermissionOverride& operator=(WithoutPermissionOverride const&) = delete;

private:
    __user_cap_header_struct m_header { _LINUX_CAPABILITY_VERSION_3, 0 };
    __user_cap_data_struct m_saved[2] {};
    bool m_lowered = false;
};

} // namespace survey_tests
