#pragma once

#include "platform/msw/backend.h"
#include "platform/msw/synthetic_backend.h"
#include "platform/msw/synthetic_script.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

// The window system over the synthetic back end; `script` plays the user and
// records what it could not do.
class MswSynthetic : public ::testing::Test {
protected:
    void SetUp() override
    {
        msw::selectBackend(backend);
        script = std::make_unique<msw::SyntheticScript>(backend, [this](const std::string& reason) { failures.push_back(reason); });
    }

    void TearDown() override
    {
        script.reset();
        msw::selectBackend(nullptr);
    }

    std::shared_ptr<msw::SyntheticBackend> backend = std::make_shared<msw::SyntheticBackend>();
    std::unique_ptr<msw::SyntheticScript> script;
    std::vector<std::string> failures;
};
