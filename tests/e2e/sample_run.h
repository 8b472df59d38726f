// A play test's own scratch directory with the sample data set in it
// (data_), named after the running test; Base is ::testing::Test or a
// ::testing::TestWithParam.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "run_program.h"

template <class Base>
class SampleRun : public Base {
 protected:
  void SetUp() override {
    const ::testing::TestInfo* t = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(t->test_suite_name()) + "_" + t->name();
    std::replace(name.begin(), name.end(), '/', '_');
    dir_ = e2e_dir(name);
    ASSERT_TRUE(make_sample_data(dir_));
    data_ = dir_ / "data";
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::filesystem::path dir_, data_;
};
