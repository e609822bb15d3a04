/*
 * Turns the list of configuration problems into console lines, a summary and an exit code.
 * Warnings are printed and counted but leave the code at 0, while a single error makes it 1.
 */
#include "host/config_test_command.h"

#include <iostream>

#include "core/config_check.h"
#include "core/server_config.h"
#include "core/server_root.h"

namespace tarvel {

int RunConfigTest(const std::string& ModuleFolder) {
  std::string root = FindServerRoot();
  std::vector<TConfigProblem> problems = CheckConfiguration(root, ModuleFolder);
  int errors = 0;
  for (const TConfigProblem& problem : problems) {
    errors += problem.Error ? 1 : 0;
    std::cout << FormatProblem(problem) << "\n";
  }
  // With five problems, two of them errors, the summary reads 2 error(s), 3 warning(s).
  std::cout << ServerConfigFile(root) << ": " << errors << " error(s), " << problems.size() - errors
            << " warning(s); " << (errors ? "fix the errors before starting" : "configuration OK") << std::endl;
  return errors ? 1 : 0;
}

}  // namespace tarvel
