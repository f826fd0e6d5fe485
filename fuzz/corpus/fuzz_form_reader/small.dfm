object F: TForm
  Width = 100
  Caption = 'x'#13'y'
  object L: TLabel
    Caption = 'a'
  end
end
