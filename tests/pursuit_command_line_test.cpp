// pursuit's command line: bad input gets one line naming the fault, status 2
// and no file made or changed; --help and help say what it takes; --version
// says the project's version.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pursuit_process.h"

namespace {

// What bad input gets: one line naming the fault, status 2, and no file
// made or changed.
TEST(PursuitCommandLine, RefusesBadInputWithOneLineAndNoFile) {
    // Calling at with a short name gives the path of that file in this test's folder. The files
    // below are made before the table because its rows run the program against them and build
    // their expected messages from the same paths.
    scratch at;
    // A partial file with the current 37 columns, so that the resume of rho=0:1:3 is refused for
    // its row and not its header: that sweep starts at rho 0, and this row says rho 9. The last
    // case sweeps rho=9:10:2, whose first point agrees with the row on rho, and so meets the
    // refusal about --continue instead. Binary mode keeps each \r\n as written, and the temporary
    // stream closes at the end of its statement, so the file is complete before the program runs.
    std::ofstream(at("other.csv.partial"), std::ios::binary)
        << "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,"
           "start_pa2,start_x1,start_y1,start_theta,start_x2,start_y2,v1,v2,turn,iterations,"
           "stopped,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2,min_distance,t_min_distance,"
           "x1_end,y1_end,x2_end,y2_end\r\n"
           "gridsweep,9,3,0.01,100,0,0,0,1,0,0,0,0,0,-3,1,5,3,2.5,101,iterations,5502,2048,"
           "217.38632,-137.22632,-2,-10.5,1.5,-8018,-10892,-9426,1,1,1,1,1,1\r\n";
    // Kept to compare after the loop: two rows ask to resume this file, and a refused resume must
    // neither append to it nor shorten it.
    std::string other_before = read_file(at("other.csv.partial"));
    // Opening a FIFO to read waits for a writer, and this test has none. A program that opened the
    // file before looking at its type would hang here instead of giving a wrong answer. Both
    // --resume and --restart are tried on it. Mode 0600 gives the owner read and write access, so
    // the refusal has to come from the file's type and not its permissions.
    ASSERT_EQ(mkfifo(at("fifo.csv.partial").c_str(), 0600), 0);  // opened, it would block
    // A .partial of the same sweep written before the rows said the point's game.
    std::ofstream(at("old.csv.partial"), std::ios::binary)
        << "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,"
           "start_pa2,iterations,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2\r\n"
           "gridsweep,0,3,0.01,100,0,0,0,1,0,0,101,5502,2048,217.38632,-137.22632,-2,-10.5,1.5,"
           "-8018,-10892,-9426\r\n";
    // And one written before the rows said how the chase ended.
    std::ofstream(at("unchased.csv.partial"), std::ios::binary)
        << "program,rho,tmax,dpmin,nmax,start_px1,start_py1,start_pa1,start_px2,start_py2,"
           "start_pa2,start_x1,start_y1,start_theta,start_x2,start_y2,v1,v2,turn,iterations,"
           "stopped,evaluations,dp,sl1,sl2,px1,py1,pa1,px2,py2,pa2\r\n"
           "gridsweep,0,3,0.01,100,0,0,0,1,0,0,0,0,0,-3,1,5,3,2.5,101,iterations,5502,2048,"
           "217.38632,-137.22632,-2,-10.5,1.5,-8018,-10892,-9426\r\n";
    // Files are written beside their names and renamed into place: a FIFO
    // there, or a link to one, would be replaced by the rename.
    ASSERT_EQ(mkfifo(at("pipe.csv").c_str(), 0600), 0);
    // The link leads to the FIFO and not to a plain file, so the name is unfit whether a check
    // follows the link or looks at the link itself. The end of the test makes sure that the link
    // is still a link.
    ASSERT_EQ(symlink(at("pipe.csv").c_str(), at("link.csv").c_str()), 0);
    // Shared by the four rows that name the FIFO or the link as --out, --paths or --history. It
    // starts with a space because it follows the path directly.
    const std::string not_regular = " (not a regular file, which the finished file would replace)";
    // The one output name that the rows share. No row may bring it into being, which lets the loop
    // make the same check after every case. One row also spells it ./out.csv, to show that two
    // spellings of one file are recognised as the same.
    const std::string out = at("out.csv");
    // A row is a command line and the refusal it must get. To add one, give it a single fault
    // where possible: only one line is expected, so with two faults the row would also fix which
    // of them is reported first.
    const struct {
        // The words after the program's name. The first row has none and runs pursuit bare.
        std::vector<std::string> args;
        // The message without its "pursuit: " prefix and its newline, which the loop adds.
        std::string line;
    } cases[] = {
        {{}, "pursuit needs run, sweep, check, solve or help (pursuit --help)"},
        {{"swep", "gridsweep"}, "unknown command 'swep' (did you mean sweep?)"},
        {{"run", "GridSweep"}, "no program named 'GridSweep' (did you mean gridsweep?)"},
        {{"run"}, "pursuit run needs a program: chauffeur, gridsweep or planesweep"},
        {{"run", "gridsweep", "--tmx", "3"},
         "unknown option --tmx of pursuit run (did you mean --tmax?)"},
        {{"run", "gridsweep", "--rho", "0.5x"}, "--rho is not a number: '0.5x'"},
        {{"run", "gridsweep", "--rho", " 1"}, "--rho is not a number: ' 1'"},
        {{"run", "gridsweep", "--rho"}, "--rho needs a value"},
        {{"run", "gridsweep", "--tmax", "1000.5"}, "tmax above 1000 is refused"},
        {{"run", "gridsweep", "--nmax", "0"}, "--nmax must be at least 1, not 0"},
        {{"run", "gridsweep", "--nmax", "2.5"}, "--nmax is not a whole number: '2.5'"},
        {{"run", "gridsweep", "--dpmin", "nan"}, "--dpmin must be at least 0, not nan"},
        {{"run", "gridsweep", "--dpmin=-1"}, "--dpmin must be at least 0, not -1"},
        {{"check", "gridsweep", "--dpmin", "-0.5"}, "--dpmin must be at least 0, not -0.5"},
        {{"sweep", "gridsweep", "--vary", "dpmin=-1:1:3", "--out", out},
         "--vary's dpmin must be at least 0, not -1"},
        {{"run", "gridsweep", "--start", "0,0,0,1,0"},
         "--start takes 6 costates, px1,py1,pa1,px2,py2,pa2, not '0,0,0,1,0'"},
        {{"run", "gridsweep", "--no-window=yes"}, "--no-window takes no value"},
        {{"sweep", "gridsweep", "--out", out}, "pursuit sweep needs at least one --vary"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1", "--out", out},
         "--vary takes NAME=FROM:TO:COUNT, not 'rho=0:1'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:0", "--out", out},
         "--vary's COUNT must be at least 1, not 0"},
        {{"sweep", "gridsweep", "--vary", "rho=0:a:3", "--out", out},
         "--vary's TO is not a number: 'a'"},
        {{"sweep", "gridsweep", "--vary", "tmax=1:2000:3", "--out", out},
         "tmax above 1000 is refused"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:20000", "--vary", "px1=0:1:20000", "--out", out},
         "more than 100 million points"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--vary", "rho=0:1:3", "--out", out},
         "--vary names rho twice"},
        {{"sweep", "gridsweep", "--vary", "rhoo=0:1:3", "--out", out},
         "--vary cannot vary 'rhoo' (did you mean rho?)"},
        {{"sweep", "planesweep", "--vary", "pa2=0:1:3", "--out", out},
         "--vary cannot vary pa2: this program's costates have none"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--vary", "px1=0:1:3", "--vary", "py1=0:1:3",
          "--plot", at("p.svg"), "--out", out},
         "--plot draws one or two varied settings, not 3"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--plot-value", "sl3", "--out", out},
         "--plot-value is sl1, sl2, iterations, evaluations or min_distance, not 'sl3' (did you "
         "mean sl1?)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--resume"}, "--resume needs --out FILE"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--plot", at("none/x.svg"), "--out", out},
         "cannot write " + at("none/x.svg") + " (no folder " + at("none") + ")"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", out, "--resume"},
         "--resume: cannot read " + out + ".partial (No such file or directory)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", at("other.csv"), "--resume"},
         "--resume: " + at("other.csv.partial") +
             " was written by another command line (row 1 is not this sweep's)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", at("old.csv"), "--resume"},
         "--resume: " + at("old.csv.partial") +
             " was written by an earlier pursuit, whose rows do not say the point's game: start "
             "it over with --restart"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:3", "--out", at("unchased.csv"), "--resume"},
         "--resume: " + at("unchased.csv.partial") +
             " was written by an earlier pursuit, whose rows do not say how the chase ended: "
             "start it over with --restart"},
        {{"run", "gridsweep", "--v1", "-1"}, "--v1 must not be negative (v1 is a speed)"},
        {{"run", "gridsweep", "--turn=-0.5"}, "--turn must not be negative (turn is a turn rate)"},
        {{"run", "gridsweep", "--v2", "nan"}, "--v2 must be a finite number, not nan"},
        {{"run", "chauffeur", "--pursuer", "1,2"},
         "--pursuer takes 3 numbers, X1,Y1,THETA, not '1,2'"},
        {{"run", "planesweep", "--evader", "1,2,3"},
         "--evader takes 2 numbers, X2,Y2, not '1,2,3'"},
        {{"run", "gridsweep", "--evader", "inf,0"},
         "--evader's X2 must be a finite number, not inf"},
        {{"run", "gridsweep", "--pursuer", "0,0,x"}, "--pursuer's number 3 is not a number: 'x'"},
        {{"run", "gridsweep", "--paths", at("none/p.csv")},
         "cannot write " + at("none/p.csv") + " (no folder " + at("none") + ")"},
        {{"run", "gridsweep", "--paths", out, "--history", out},
         "--paths and --history name the same file"},
        {{"sweep", "gridsweep", "--vary", "v2=-1:1:3", "--out", out},
         "--vary's v2 must not be negative (v2 is a speed)"},
        {{"sweep", "gridsweep", "--vary", "speed=0:1:3", "--out", out},
         "--vary cannot vary 'speed' (it varies rho, tmax, dpmin, px1, py1, pa1, px2, py2, pa2, "
         "nmax, "
         "x1, y1, theta, x2, y2, v1, v2, turn)"},
        {{"sweep", "gridsweep", "--vary", "turn=0:1:3", "--paths", out},
         "unknown option --paths of pursuit sweep"},
        {{"run", "gridsweep", "--tmax", "1000.0001"}, "tmax above 1000 is refused"},
        {{"run", "gridsweep", "--tmax", "0"}, "tmax must be above 0 (the horizon), not 0"},
        {{"run", "gridsweep", "--tmax", "-5"}, "tmax must be above 0 (the horizon), not -5"},
        {{"run", "gridsweep", "--tmax", "nan"}, "tmax must be above 0 (the horizon), not nan"},
        {{"run", "gridsweep", "--rho", "inf"}, "--rho must be a finite number, not inf"},
        {{"run", "gridsweep", "--nmax", "2147483648"},
         "--nmax must be at most 2147483647, not 2147483648"},
        {{"sweep", "gridsweep", "--vary", "tmax=-1:0:2", "--out", out},
         "tmax must be above 0 (the horizon), not -1"},
        {{"sweep", "gridsweep", "--vary", "rho=nan:1:2", "--out", out},
         "--vary's FROM and TO must make a grid of finite numbers, not 'rho=nan:1:2'"},
        {{"sweep", "gridsweep", "--vary", "rho=-1e308:1e308:3", "--out", out},
         "--vary's FROM and TO must make a grid of finite numbers, not 'rho=-1e308:1e308:3'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:inf:2", "--out", out},
         "--vary's FROM and TO must make a grid of finite numbers, not 'rho=0:inf:2'"},
        {{"sweep", "gridsweep", "--vary", "px1=0:1e39:2", "--out", out},
         "--vary's value 2 of 'px1=0:1e39:2' is too large for a float"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at(".")},
         "--out names a folder, not a file: " + at(".")},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", out, "--resume", "--restart"},
         "--resume and --restart ask for opposites"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--restart"}, "--restart needs --out FILE"},
        {{"sweep", "gridsearch", "--vary", "rho=0:1:2"},
         "no program named 'gridsearch' (did you mean gridsweep?)"},
        {{"sweep", "gridsweep", "--vary", "nmax=0.5:3:3", "--out", out},
         "--vary's nmax must be whole numbers from 1 to 16777216, not 0.5"},
        {{"sweep", "gridsweep", "--vary", "rho=0:pi:2", "--out", out},
         "--vary's TO is not a number: 'pi' (pi is not a word of ours: write its digits, "
         "3.14159265)"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--plot", at("x.png"), "--out", out},
         "--plot draws SVG: its file's name ends in .svg, not '" + at("x.png") + "'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("none/x.csv")},
         "cannot write " + at("none/x.csv") + " (no folder " + at("none") + ")"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("fifo.csv"), "--resume"},
         at("fifo.csv.partial") + " is not a regular file"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("fifo.csv"), "--restart"},
         at("fifo.csv.partial") + " is not a regular file"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("pipe.csv"), "--restart"},
         "cannot write " + at("pipe.csv") + not_regular},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("link.csv")},
         "cannot write " + at("link.csv") + not_regular},
        {{"run", "gridsweep", "--paths", at("pipe.csv")},
         "cannot write " + at("pipe.csv") + not_regular},
        {{"run", "gridsweep", "--history", at("link.csv")},
         "cannot write " + at("link.csv") + not_regular},
        {{"run", "gridsweep", "--paths", out, "--history", at("./out.csv")},
         "--paths and --history name the same file"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--out", at("p.svg"), "--plot",
          at("./p.svg")},
         "--out and --plot name the same file"},
        {{"help", "sweeep"}, "no help on 'sweeep' (did you mean sweep?)"},
        // A capture radius is a distance above 0 and finite, as a float reads it.
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture", "0", "--out", out},
         "--capture is a distance above 0, finite, not 0"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture=-0.5", "--out", out},
         "--capture is a distance above 0, finite, not -0.5"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture", "1e-46", "--out", out},
         "--capture is a distance above 0, finite, not 1e-46"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture", "1e39", "--out", out},
         "--capture is a distance above 0, finite, not 1e39"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture", "inf", "--out", out},
         "--capture is a distance above 0, finite, not inf"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture", "nan", "--out", out},
         "--capture is a distance above 0, finite, not nan"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture", "1m", "--out", out},
         "--capture is not a number: '1m'"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--capture"}, "--capture needs a value"},
        {{"check", "gridsweep", "--check"}, "unknown option --check of pursuit check"},
        {{"check", "gridsweep", "--tmax", "2000"}, "tmax above 1000 is refused"},
        {{"chek", "gridsweep"}, "unknown command 'chek' (did you mean check?)"},
        {{"run", "gridsweep", "--start-turned"},
         "--start-turned needs --start, the costates it says are turned"},
        {{"check", "gridsweep", "--start-turned"},
         "--start-turned needs --start, the costates it says are turned"},
        {{"sweep", "gridsweep", "--vary", "px2=0:1:2", "--start-turned"},
         "--start-turned needs --start, the costates it says are turned"},
        {{"run", "gridsweep", "--start-turned=yes", "--start", "0,0,0,1,0,0"},
         "--start-turned takes no value"},
        {{"sweep", "gridsweep", "--vary", "rho=0:1:2", "--vary", "v2=1:2:1", "--continue"},
         "--continue starts each point where the one before it ended along the last --vary, "
         "which here has one value"},
        {{"sweep", "gridsweep", "--vary", "rho=9:10:2", "--continue", "--out", at("other.csv"),
          "--resume"},
         "--resume: " + at("other.csv.partial") + " was written without --continue or "
         "--start-turned"},
    };
    // The rows run in order in one folder and nothing is tidied between them. A file wrongly left
    // by one row therefore fails the later rows too, and the first failure reported is the one to
    // look at.
    for (const auto& c : cases) {
        ran r = pursuit(c.args);
        // The command line joined by spaces, printed when a check fails, since the expected
        // message alone may not tell rows apart: three of them expect the same words about
        // --start-turned needing --start.
        std::string shown;
        for (const std::string& a : c.args) shown += " " + a;
        EXPECT_EQ(r.status, 2) << shown;
        // Compared whole and not searched, so a second line, a missing newline or an added warning
        // fails as surely as wrong words do.
        EXPECT_EQ(r.errors, "pursuit: " + c.line + "\n") << shown;
        EXPECT_EQ(r.out, "") << shown;
        EXPECT_FALSE(exists(out)) << shown;
        // Output is built under the .partial name before it is renamed, so a leftover here would
        // show that work had begun before the refusal, even with no finished file.
        EXPECT_FALSE(exists(out + ".partial")) << shown;
        // Two rows name p.svg: the plot of three varied settings, and the one that gives the same
        // file to --out and --plot.
        EXPECT_FALSE(exists(at("p.svg"))) << shown;
        // One row passes the folder itself as --out, by a path ending in a dot. Adding .partial to
        // that path gives a name ending in "..partial", which is the file looked for here.
        EXPECT_FALSE(exists(at("..partial"))) << shown << ": no stray file beside a folder";
    }
    // A refusal that quotes a huge argument is cut, and still ends its line.
    ran huge = pursuit({"run", "gridsweep", "--rho", std::string(120000, 'x')});
    // The value has 120000 characters, and the next checks hold the whole message under 1100. They
    // look at its two ends and its length, leaving the exact place of the cut open.
    EXPECT_EQ(huge.status, 2);
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // message begins with these words.
    EXPECT_EQ(huge.errors.rfind("pursuit: --rho is not a number: 'xxx", 0), 0u);
    EXPECT_LT(huge.errors.size(), 1100u);
    // The last five characters are one x of the value, three dots and the newline. The cut falls
    // inside the quoted value, so the closing quote is gone, but the line still ends properly.
    EXPECT_EQ(huge.errors.substr(huge.errors.size() - 5), "x...\n");
    EXPECT_EQ(read_file(at("other.csv.partial")), other_before);
    // A resume that was refused must not have gone on to finish the file under its final name
    // either.
    EXPECT_FALSE(exists(at("other.csv")));
    struct stat pipe {};
    // lstat reports on the name itself without following a link, so a regular file renamed over
    // the FIFO would show up here.
    EXPECT_TRUE(lstat(at("pipe.csv").c_str(), &pipe) == 0 && S_ISFIFO(pipe.st_mode));
    // With stat in place of lstat this would describe the FIFO behind the link, and the test for a
    // link could not succeed.
    EXPECT_TRUE(lstat(at("link.csv").c_str(), &pipe) == 0 && S_ISLNK(pipe.st_mode));
    // The rows that name the FIFO must be refused before a partial file is started beside it.
    EXPECT_FALSE(exists(at("pipe.csv.partial")));
}

// Help is an answer and not a fault: it goes to standard output with status 0 and leaves standard
// error empty, the reverse of a refusal. It is asked for by the help command, by --help and by -h,
// also after a command that would otherwise run.
TEST(PursuitCommandLine, SaysBrieflyWhatItTakes) {
    // The first list has its type spelled out because the loop deduces the element type from it;
    // the bare braces after it give the compiler nothing to deduce from.
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--help"},
                                                 {"help", "sweep"},
                                                 {"sweep", "gridsweep", "--help"},
                                                 {"help", "run"},
                                                 {"run", "gridsweep", "-h"},
                                                 {"check", "planesweep", "-h"}}) {
        ran r = pursuit(args);
        EXPECT_EQ(r.status, 0);
        // One option looked for in all six texts. The search takes any occurrence, so
        // --start-turned would satisfy it as well.
        EXPECT_NE(r.out.find("--start"), std::string::npos) << args[0];
        EXPECT_EQ(r.errors, "");
    }
    // --resume is looked for only in sweep's help, the command that the refusals above try it
    // with.
    EXPECT_NE(pursuit({"help", "sweep"}).out.find("--resume"), std::string::npos);
    // The general help spells out the same five values that the refusal of --plot-value sl3 lists.
    // Adding a value means changing both expectations.
    EXPECT_NE(
        pursuit({"help"}).out.find("[--plot-value sl1|sl2|iterations|evaluations|min_distance]"),
        std::string::npos);
}

// --version prints the project's version, which the build gives the test too.
TEST(PursuitCommandLine, SaysItsVersion) {
    // No command goes with it, so --version has to be accepted where a bare pursuit is refused for
    // lacking one.
    ran r = pursuit({"--version"});
    EXPECT_EQ(r.status, 0);
    // The first literal is made a std::string because two string literals cannot be joined with +.
    // The whole output is compared, so nothing may be printed beside the name, the version and one
    // newline.
    EXPECT_EQ(r.out, std::string("pursuit ") + PURSUIT_VERSION + "\n");
    EXPECT_EQ(r.errors, "");
}

}  // namespace
