object F: TForm
  Width = $7FFFFFFF
  Height = -2147483648
  Font.Style = [fsBold
end
