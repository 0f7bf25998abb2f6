@echo off
rem Starts scancommit.exe for Task Scheduler, or for anyone who wants its log in a file.
rem
rem   scancommit-task.cmd REPOSITORY [INTERVAL [LOGFILE]]
rem
rem REPOSITORY becomes ROOT, the working tree to commit. INTERVAL becomes SCAN_INTERVAL (for
rem example 1m, 30s, 1h_30m; the program's default, 1m, when it is left out). The log, the
rem program's standard error, is appended to LOGFILE, by default
rem %LOCALAPPDATA%\scancommit\NAME.log, where NAME is the repository's folder name.
rem scancommit.exe is the one beside this file. The wrapper returns only when scancommit.exe
rem has ended: end the task to stop it.

setlocal
if "%~1"=="" (
  echo usage: %~nx0 REPOSITORY [INTERVAL [LOGFILE]] 1>&2
  exit /b 2
)
set "ROOT=%~1"
if not "%~2"=="" set "SCAN_INTERVAL=%~2"

set "SCANCOMMIT_LOG=%~3"
if not "%SCANCOMMIT_LOG%"=="" goto :run
rem The folder name of the repository, also when the path ends with a backslash.
set "NAME=%~1"
if "%NAME:~-1%"=="\" set "NAME=%NAME:~0,-1%"
for %%R in ("%NAME%") do set "NAME=%%~nxR"
if "%NAME%"=="" set "NAME=scancommit"
set "SCANCOMMIT_LOG=%LOCALAPPDATA%\scancommit\%NAME%.log"

:run
for %%L in ("%SCANCOMMIT_LOG%") do if not exist "%%~dpL" mkdir "%%~dpL"
"%~dp0scancommit.exe" 2>>"%SCANCOMMIT_LOG%"
