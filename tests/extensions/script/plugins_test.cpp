// Plugins in one engine: the sample "tools" plugin (Reverse, Replicate and the
// host variable ToolsGreeting) and the test plugin "partial", loaded by
// switch, by function and through the Plugins property.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "rtl/text.h"
#include "script/engine/script_errors.h"
#include "script/engine/web_script.h"

namespace tarvel {
namespace {

const std::string kSamples = TRVS_SAMPLE_PLUGINS;
const std::string kToolsKey = UpperCase(kSamples + "tools.so");

class trvs_plugins : public ::testing::Test {
protected:
  void SetUp() override { Engine->SetPluginPath(kSamples); }

  // Compiles and, without errors, runs text; the output, or "!" when the
  // text did not compile or the run failed.
  std::string Run(const std::string& text) {
    Engine->SetText(text);
    Engine->Compile();
    if (Engine->Msgs().HasErrors() || !Engine->Execute()) return "!";
    return Engine->GetOutput(0);
  }

  // Every message of the last compile or run, one a line, without positions.
  std::string Messages() const {
    std::string all;
    for (int i = 0; i < Engine->Msgs().Count(); ++i) {
      std::string line = Engine->Msgs().Items(i).FormattedText();
      all += line.substr(0, line.find(" [line: ")) + "\n";
    }
    return all;
  }

  std::unique_ptr<TWebScript> Engine = std::make_unique<TWebScript>();
};

TEST_F(trvs_plugins, SwitchLoadsFunctionsVariableAndInformation) {
  EXPECT_EQ(Run("{$LOAD 'tools'} Send(Reverse('abc') + Replicate('ab', 3) + ToolsGreeting)"),
            "cbaababab" "Hello from tools");
  EXPECT_EQ(Messages(),
            "Plugin Title: Sample tools\nPlugin Version: 1.0\nPlugin Author: Tarvel\n");
  ASSERT_EQ(Engine->Plugins().Count(), 1);
  EXPECT_EQ(Engine->LoadedPluginAt(0), kToolsKey);
  EXPECT_EQ(Engine->LoadedPluginAt(1), "");
  EXPECT_EQ(Engine->LoadedPluginAt(-1), "");
}

TEST_F(trvs_plugins, SecondLoadIsAlreadyLoaded) {
  EXPECT_EQ(Run("{$LOAD 'tools'} {$LOAD 'TOOLS.SO'} Send('x')"), "!");
  EXPECT_NE(Messages().find("Error: Plugin \"" + kToolsKey + "\" already loaded!\n"), std::string::npos)
      << Messages();
  // At run time the same message ends the run.
  EXPECT_EQ(Run("Send('a'); LoadPlugin('tools'); Send('b')"), "!");
  EXPECT_EQ(Engine->GetOutput(0), "a");
  EXPECT_EQ(Messages(), "RUNTIME ERROR: Plugin \"" + kToolsKey + "\" already loaded!\n");
}

TEST_F(trvs_plugins, FunctionsLoadReportAndUnloadAtRunTime) {
  EXPECT_EQ(Run("LoadPlugin('tools'); Send(GetLoadedPlugin(0) + '|' + GetPluginInfo('tools', 'Title') + '|' +"
                " GetPluginInfo('tools', 'nothing') + '|' + GetPluginInfo('other', 'Title'));"
                " UnloadPlugin('tools'); Send('|' + GetLoadedPlugin(0))"),
            kToolsKey + "|Sample tools|||");
  EXPECT_EQ(Messages(),
            "Plugin Title: Sample tools\nPlugin Version: 1.0\nPlugin Author: Tarvel\n"
            "Error: Couldn't find plugin file \"" + kSamples + "other.so\"\n"
            "Remove function: REVERSE\nRemove function: REPLICATE\n");
  EXPECT_EQ(Engine->FindFunction("Reverse"), nullptr);
  EXPECT_EQ(Engine->FindFunction("Replicate"), nullptr);
  // The plugin's Unload ran; the host variable stays with its new value.
  ASSERT_NE(Engine->FindHostItem("ToolsGreeting"), nullptr);
}

TEST_F(trvs_plugins, UnloadingWhatIsNotLoadedWarnsAndGoesOn) {
  EXPECT_EQ(Run("UnloadPlugin('tools'); Send('on')"), "on");
  EXPECT_EQ(Messages(), "Warning: Plugin \"" + kToolsKey + "\" is not loaded!\n");
  EXPECT_EQ(Run("{$UNLOAD 'tools'} Send('on')"), "on");
  EXPECT_EQ(Messages(), "Warning: Plugin \"" + kToolsKey + "\" is not loaded!\n");
}

TEST_F(trvs_plugins, UnloadRefusedWhileTextCallsThePlugin) {
  const std::string inUse = "Error: A function of this plugin in use! Unload not possible!\n";
  for (const char* text : {"{$LOAD 'tools'} Send(Reverse('a')); {$UNLOAD 'tools'}",
                           "{$LOAD 'tools'} begin if Length(Replicate('a', 2)) = 2 then begin {$UNLOAD 'tools'} end end",
                           "{$LOAD 'tools'} SetArray(a, INTEGER, 3); a[Length(Reverse('ab'))] := 1; {$UNLOAD 'tools'}"}) {
    Engine = std::make_unique<TWebScript>();
    Engine->SetPluginPath(kSamples);
    EXPECT_EQ(Run(text), "!") << text;
    EXPECT_NE(Messages().find(inUse), std::string::npos) << text << "\n" << Messages();
    EXPECT_NE(Engine->FindFunction("Reverse"), nullptr);
  }
  // The compiled tree holds a call: unloading it at run time is refused too.
  Run("{$LOAD 'tools'} Send('-')");
  EXPECT_EQ(Run("Send(Reverse('ab')); UnloadPlugin('tools'); Send('not here')"), "!");
  EXPECT_EQ(Engine->GetOutput(0), "ba");
  EXPECT_EQ(Messages(), "RUNTIME ERROR: A function of this plugin in use! Unload not possible!\n");
}

TEST_F(trvs_plugins, UnloadBeforeAnyUseRemovesExactlyThePluginsFunctions) {
  TWebScript plain;
  const int builtins = plain.Functions().Count();
  EXPECT_EQ(Run("{$LOAD 'tools'} {$UNLOAD 'tools'} Send('x')"), "x");
  EXPECT_EQ(Messages(),
            "Plugin Title: Sample tools\nPlugin Version: 1.0\nPlugin Author: Tarvel\n"
            "Remove function: REVERSE\nRemove function: REPLICATE\n");
  EXPECT_EQ(Engine->Functions().Count(), builtins);
  EXPECT_EQ(Engine->Plugins().Count(), 0);
  // A call after the unload no longer compiles.
  EXPECT_EQ(Run("Send(Reverse('a'))"), "!");
}

TEST_F(trvs_plugins, NamesMayNotClimbOutOfThePluginFolder) {
  for (const char* name : {"..\\x", "../x", "sub/../../x"}) {
    try {
      Engine->LoadPlugin(name);
      ADD_FAILURE() << name;
    } catch (const ERTE& x) {
      EXPECT_STREQ(x.what(), "You can't use \"..\\\" in a filename!");
    }
    EXPECT_THROW(Engine->UnloadPlugin(name), ERTE);
    EXPECT_THROW(Engine->GetPluginInfo(name, "Title"), ERTE);
  }
  // From a script at run time it becomes the run's message.
  EXPECT_EQ(Run("LoadPlugin('../tools')"), "!");
  EXPECT_EQ(Messages(), "RUNTIME ERROR: You can't use \"..\\\" in a filename!\n");
}

TEST_F(trvs_plugins, LibrariesThatAreNoPluginsAreRefused) {
  const std::string folder = ::testing::TempDir() + "trvs_plugins_bad/";
  std::filesystem::create_directories(folder);
  std::ofstream(folder + "garbage.so") << "not a library";
  std::filesystem::copy_file(TRVS_NOT_A_PLUGIN, folder + "noload.so",
                             std::filesystem::copy_options::overwrite_existing);
  Engine->SetPluginPath(folder);
  const std::string key = UpperCase(folder);
  EXPECT_EQ(Run("{$LOAD 'missing'} {$LOAD 'garbage'} {$LOAD 'noload'} Send('x')"), "!");
  const std::string messages = Messages();
  EXPECT_NE(messages.find("Error: Couldn't find plugin file \"" + folder + "missing.so\"\n"
                          "Cannot load library " + folder + "missing.so: "),
            std::string::npos) << messages;
  for (const char* name : {"MISSING.SO", "GARBAGE.SO", "NOLOAD.SO"})
    EXPECT_NE(messages.find("Error: Error loading plugin \"" + key + name + "\"\n"), std::string::npos)
        << name << "\n" << messages;
  EXPECT_NE(messages.find("Entry point Load not found in " + folder + "noload.so"), std::string::npos) << messages;
  EXPECT_EQ(Engine->Plugins().Count(), 0);
  std::filesystem::remove_all(folder);
}

TEST_F(trvs_plugins, PartialInformationAndFailingLoad) {
  Engine->SetPluginPath(TRVS_TEST_PLUGINS);
  EXPECT_EQ(Run("{$LOAD 'partial'} Send(PartialHello)"), "hello");
  EXPECT_EQ(Messages(), "Plugin Title: Partial\nPlugin Version: 0.1\nPlugin Author: \n");
  EXPECT_EQ(Run("UnloadPlugin('partial')"), "");

  // With tools loaded, partial's second AddFunction fails inside Load: the
  // failure passes out and its first function does not stay behind.
  Engine->SetPluginPath(kSamples);
  Engine->LoadPlugin("tools");
  Engine->SetPluginPath(TRVS_TEST_PLUGINS);
  EXPECT_THROW(Engine->LoadPlugin("partial"), Exception);
  EXPECT_EQ(Engine->FindFunction("PartialHello"), nullptr);
  EXPECT_EQ(Engine->Plugins().Count(), 1);
  EXPECT_EQ(Run("Send(Reverse('ab'))"), "ba");
}

TEST_F(trvs_plugins, ListedPluginsLoadOnceAcrossCompilations) {
  TStringList names;
  names.Add("tools");
  Engine->SetPlugins(names);
  EXPECT_EQ(Engine->Plugins().Count(), 0);
  EXPECT_EQ(Run("Send(Reverse('ab'))"), "ba");
  EXPECT_EQ(Run("Send(Replicate('c', 2))"), "cc");
  EXPECT_EQ(Messages(), "");
  EXPECT_EQ(Engine->Plugins().Count(), 1);
}

TEST_F(trvs_plugins, EngineWithCompiledCallsUnloadsItsPluginsWhenDestroyed) {
  EXPECT_EQ(Run("{$LOAD 'tools'} Send(Reverse('ab'))"), "ba");
  Engine.reset();  // the sanitizer build shows any library or function left behind
  // A new engine loads the same library afresh.
  TWebScript again;
  again.SetPluginPath(kSamples);
  again.LoadPlugin("tools");
  EXPECT_NE(again.FindFunction("Reverse"), nullptr);
}

}  // namespace
}  // namespace tarvel
